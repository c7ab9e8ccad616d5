// What the built-in service does: where it listens, what it refuses.
// Off by default; QT_LOGGING_RULES="tarnel.service.debug=true" turns it on.
#pragma once

#include <QLoggingCategory>

namespace tarnel::service {

Q_DECLARE_LOGGING_CATEGORY(serviceLog)

} // namespace tarnel::service
