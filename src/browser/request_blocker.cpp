#include "browser/request_blocker.h"

#include "contract/batch_query.h"
#include "service/origin.h"

namespace tarnel::browser {

using namespace Qt::StringLiterals;

RequestBlocker::RequestBlocker(std::shared_ptr<const PaneMode> mode, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_mode(std::move(mode))
{
}

void RequestBlocker::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (m_mode->offline && isNetworkScheme(info.requestUrl().scheme())) {
        info.block(true);
        return;
    }
    if (m_walkPass)
        stampWalkPass(*m_walkPass, info);
    // Measured on Qt WebEngine 6.4.2: a request from inside a frame carries
    // the top-level page as its first party and the frame's document's
    // origin as its initiator; a frame's own request, the origin of the
    // document that placed it.
    if (isNeedlessInWalk(info.firstPartyUrl(), info.initiator(), info.resourceType())) {
        info.block(true);
        return;
    }
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
        Q_EMIT frameRequested(info.requestUrl(), info.initiator());
}

bool RequestBlocker::isNetworkScheme(const QString &scheme)
{
    static const QStringList network = {
        QStringLiteral("http"),
        QStringLiteral("https"),
        QStringLiteral("ws"),
        QStringLiteral("wss"),
        QStringLiteral("ftp"),
    };
    return network.contains(scheme, Qt::CaseInsensitive);
}

bool RequestBlocker::isWalkPage(const QUrl &address)
{
    return address.scheme() == u"http"_s && address.host() == u"127.0.0.1"_s
        && address.path() == QLatin1StringView(batch_query::path);
}

bool RequestBlocker::isNeedlessInWalk(
    const QUrl &walkPage, const QUrl &initiator, QWebEngineUrlRequestInfo::ResourceType type)
{
    using Info = QWebEngineUrlRequestInfo;
    switch (type) {
    case Info::ResourceTypeImage:
    case Info::ResourceTypeFontResource:
    case Info::ResourceTypeMedia:
    case Info::ResourceTypeFavicon:
        break;
    // Not frames: a query page that sends its own frame on by script asks
    // exactly as a frame nested in it does, and that page is the visit. A
    // nested frame's own images, fonts and media are still left out.
    default:
        return false;
    }
    if (!isWalkPage(walkPage))
        return false;
    // The walk page's own requests, its query frames among them, come from
    // its origin; those of the documents inside the frames from theirs.
    return !initiator.isEmpty() && !service::sameOrigin(initiator, walkPage);
}

} // namespace tarnel::browser
