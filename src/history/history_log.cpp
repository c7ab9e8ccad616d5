/*
 * Defines the history's logging category, which shows warnings and above by default.
 */
#include "history/history_log.h"

namespace tarnel::history {

Q_LOGGING_CATEGORY(historyLog, "tarnel.history", QtWarningMsg)

} // namespace tarnel::history
