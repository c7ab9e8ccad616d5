// Whether two addresses belong to one site: scheme, host and port, with the
// scheme's default port for an address that names none; and one spelling for
// an address as written and as the engine names it.
#pragma once

#include <QByteArray>
#include <QUrl>

namespace tarnel::service {

inline bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &url) {
        return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    };
    return a.scheme() == b.scheme() && a.host() == b.host() && port(a) == port(b);
}

// Encoded, with the root path the engine adds.
inline QByteArray addressSpelling(QUrl url)
{
    if (url.path().isEmpty() && !url.host().isEmpty())
        url.setPath(QStringLiteral("/"));
    return url.adjusted(QUrl::NormalizePathSegments).toEncoded(QUrl::FullyEncoded);
}

} // namespace tarnel::service
