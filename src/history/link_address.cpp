#include "history/link_address.h"

#include <QUrl>

#include <algorithm>

namespace tarnel::history {

namespace {

using namespace Qt::StringLiterals;

// A host as exports and query pages spell it: a name of labels with a dot,
// or an IPv4 address; nothing with blanks.
bool isHostLike(const QString &host)
{
    return host.contains(u'.') && !host.startsWith(u'.') && !host.endsWith(u'.')
        && !host.contains(u".."_s);
}

QUrl webAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(u' '))
        return {};
    const bool schemed = trimmed.contains(u"://"_s);
    QUrl url(schemed ? trimmed : u"http://"_s + trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s)
        return {};
    // QUrl reads "3/1/2024" as the host 0.0.0.3: an address of figures
    // counts only as it is written.
    const QString host = url.host();
    const bool figures = !host.isEmpty()
        && std::all_of(host.begin(), host.end(), [](QChar c) { return c.isDigit() || c == u'.'; });
    if (figures && !trimmed.contains(host))
        return {};
    return isHostLike(host) ? url : QUrl();
}

QString hostOf(const QUrl &url)
{
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.startsWith(u"www."_s))
        host.remove(0, 4);
    return host;
}

} // namespace

QString normalisedAddress(const QString &address)
{
    const QUrl url = webAddress(address);
    if (url.isEmpty())
        return {};
    QString normal = hostOf(url);
    const int port = url.port();
    if (port > 0 && port != 80 && port != 443)
        normal += u':' + QString::number(port);
    // "/page/" and "/page" are one page to the tools' exports.
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    normal += path;
    if (url.hasQuery())
        normal += u'?' + url.query(QUrl::FullyEncoded);
    return normal;
}

QString normalisedHost(const QString &address)
{
    const QUrl url = webAddress(address);
    return url.isEmpty() ? QString() : hostOf(url);
}

bool onDomain(const QString &target, const QString &domain)
{
    return target.isEmpty() || domain.isEmpty() || target == domain
        || target.endsWith(u'.' + domain);
}

} // namespace tarnel::history
