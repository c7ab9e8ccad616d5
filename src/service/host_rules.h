// The engine's host rules (Chromium's --host-resolver-rules switch), read
// from the switches the engine is given, so that the program's own requests
// go where the engine's go. The rules are separated by commas:
//
//   MAP <pattern> <host>[:<port>]   a host that matches connects there instead
//   MAP <pattern> ~NOTFOUND         a host that matches is not found, unasked
//   EXCLUDE <pattern>               a host that matches is never mapped
//
// A pattern is matched, case-insensitively, against the host and then
// against "host:port"; '*' stands for any run of characters, '?' for one
// character or none, and '\' keeps either literal. The first MAP that
// matches decides, unless an EXCLUDE matches the host. A rule of another
// shape is left out, as the engine leaves it out.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tarnel::service {

// Where a request for one host goes.
struct HostRoute {
    enum class Kind { asIs, mapped, notFound };
    Kind kind = Kind::asIs;
    QString host = {}; // mapped: the host or address to connect to
    int port = -1; // mapped: the port to connect to

    bool operator==(const HostRoute &) const = default;
};

class HostRules final {
public:
    // No rules: every host as it is.
    HostRules() = default;
    explicit HostRules(QStringView rules);

    // The rules of the last --host-resolver-rules switch in `flags`, split
    // into arguments as Qt WebEngine splits QTWEBENGINE_CHROMIUM_FLAGS (by
    // spaces, with double quotes keeping them).
    static HostRules fromChromiumFlags(QByteArrayView flags);
    // Those the engine of this process is given.
    static HostRules ofThisProcess();

    bool isEmpty() const { return m_maps.isEmpty(); }
    // `host` in its ASCII (xn--) form, `port` the one the address means.
    HostRoute route(const QString &host, int port) const;

private:
    struct MapRule {
        QString pattern = {};
        QString host = {}; // "~NOTFOUND": not found
        int port = -1; // -1: the request's own
    };

    QList<MapRule> m_maps;
    QStringList m_excludes;
};

} // namespace tarnel::service
