/*
 * Defines the category; the QtWarningMsg threshold keeps debug and info messages off.
 */
#include "service/service_log.h"

namespace tarnel::service {

Q_LOGGING_CATEGORY(serviceLog, "tarnel.service", QtWarningMsg)

} // namespace tarnel::service
