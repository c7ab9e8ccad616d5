#include "services/services_log.h"

namespace tarnel::services {

Q_LOGGING_CATEGORY(servicesLog, "tarnel.services", QtWarningMsg)

} // namespace tarnel::services
