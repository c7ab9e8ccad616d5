// Whether two addresses belong to one site: scheme, host and port, with the
// scheme's default port for an address that names none.
#pragma once

#include <QUrl>

namespace tarnel::browser {

inline bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &url) {
        return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    };
    return a.scheme() == b.scheme() && a.host() == b.host() && port(a) == port(b);
}

} // namespace tarnel::browser
