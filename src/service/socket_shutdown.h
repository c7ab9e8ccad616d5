// Half a close: a connection's sending side ends (the peer reads the end of
// what was sent), and its receiving side stays open.
#pragma once

#include <QtGlobal>

namespace tarnel::service {

void shutdownSending(qintptr socketDescriptor);

} // namespace tarnel::service
