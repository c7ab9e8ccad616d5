#include "browser/request_blocker.h"

#include <QWebEngineUrlRequestInfo>

namespace tarnel::browser {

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

} // namespace tarnel::browser
