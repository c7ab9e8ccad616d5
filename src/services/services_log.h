// How runs start and end in the program, for whoever needs to see it.
// Off by default; QT_LOGGING_RULES="tarnel.services.debug=true" turns it on.
#pragma once

#include <QLoggingCategory>

namespace tarnel::services {

Q_DECLARE_LOGGING_CATEGORY(servicesLog)

} // namespace tarnel::services
