/*
 * Defines the appLog category, silent below warnings by default.
 */
#include "app/app_log.h"

namespace tarnel::app {

Q_LOGGING_CATEGORY(appLog, "tarnel.app", QtWarningMsg)

} // namespace tarnel::app
