// A self-signed certificate for a TLS variant of the local server, so that
// the engine meets a certificate error it must ask about.
#pragma once

#include <QSslConfiguration>

namespace tarnel::testing {

// Server side: the certificate (for 127.0.0.1 and localhost) and its key.
QSslConfiguration selfSignedTlsConfiguration();

} // namespace tarnel::testing
