// What the history of runs could not do: a database it set aside, cannot
// write or could not read. Shown by default, as warnings.
#pragma once

#include <QLoggingCategory>

namespace tarnel::history {

Q_DECLARE_LOGGING_CATEGORY(historyLog)

} // namespace tarnel::history
