/*
 * Defines the category with a threshold that lets warnings and worse through.
 */
#include "browser/browser_log.h"

namespace tarnel::browser {

Q_LOGGING_CATEGORY(browserLog, "tarnel.browser", QtWarningMsg)

} // namespace tarnel::browser
