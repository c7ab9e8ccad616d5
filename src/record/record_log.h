// What the run record could not do: a file it cannot write, last lines left
// unwritten at exit. Shown by default, as warnings.
#pragma once

#include <QLoggingCategory>

namespace tarnel::record {

Q_DECLARE_LOGGING_CATEGORY(recordLog)

} // namespace tarnel::record
