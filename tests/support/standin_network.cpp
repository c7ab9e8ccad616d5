#include "support/standin_network.h"

namespace tarnel::testing {

QByteArray standInHostRulesSwitch(quint16 port)
{
    const QByteArray server = "127.0.0.1:" + QByteArray::number(port);
    return "\"--host-resolver-rules=MAP *." + QByteArray(standInDomain) + ' ' + server
        + ", MAP * ~NOTFOUND, EXCLUDE 127.0.0.*, EXCLUDE localhost\"";
}

void useStandInHosts(quint16 port)
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Keeps the new switch from running into the last one.
    if (!flags.isEmpty() && !flags.endsWith(' '))
        flags += ' ';
    flags += standInHostRulesSwitch(port);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

} // namespace tarnel::testing
