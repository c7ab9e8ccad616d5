#include "browser/walk_pass.h"

#include "contract/batch_query.h"
#include "service/origin.h"

namespace tarnel::browser {

bool takesWalkPass(const WalkPass &pass, const QUrl &address,
    QWebEngineUrlRequestInfo::ResourceType type,
    QWebEngineUrlRequestInfo::NavigationType navigation)
{
    // Measured on Qt WebEngine 6.4.2: the program's load() of the page, and
    // the arrival guard's load again, are typed navigations; a page's own
    // (a link, a script's location, its reload) are not.
    return !pass.pass.isEmpty() && type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
        && navigation == QWebEngineUrlRequestInfo::NavigationTypeTyped
        && service::sameOrigin(address, pass.walkOrigin)
        && address.path() == QLatin1StringView(batch_query::path);
}

void stampWalkPass(const WalkPass &pass, QWebEngineUrlRequestInfo &info)
{
    if (takesWalkPass(pass, info.requestUrl(), info.resourceType(), info.navigationType())) {
        const std::string_view header = batch_query::walkPassHeader;
        info.setHttpHeader(QByteArray(header.data(), qsizetype(header.size())), pass.pass);
    }
}

} // namespace tarnel::browser
