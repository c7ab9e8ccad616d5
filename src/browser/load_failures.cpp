#include "browser/load_failures.h"

namespace tarnel::browser {

LoadOutcome loadOutcome(
    QWebEngineLoadingInfo::LoadStatus status, QWebEngineLoadingInfo::ErrorDomain domain, int code)
{
    using Info = QWebEngineLoadingInfo;
    using ui::LoadFailure;
    // An error status "loads" a page of its own; the engine reports it either way.
    if (domain == Info::HttpStatusCodeDomain && code >= 400)
        return {LoadFailure::httpStatus, code};
    if (status != Info::LoadFailedStatus || code == netError::aborted)
        return {};
    switch (domain) {
    case Info::DnsErrorDomain:
        return {LoadFailure::unknownHost, code};
    case Info::CertificateErrorDomain:
        return {LoadFailure::certificate, code};
    default:
        break;
    }
    switch (code) {
    case netError::nameNotResolved:
    case netError::nameResolutionFailed:
        return {LoadFailure::unknownHost, code};
    case netError::connectionRefused:
        return {LoadFailure::refused, code};
    case netError::addressUnreachable:
    case netError::internetDisconnected:
        return {LoadFailure::unreachable, code};
    // The engine's own connect timeout says what the pane's bounded wait
    // would have said a little later.
    case netError::timedOut:
    case netError::connectionTimedOut:
        return {LoadFailure::timedOut, code};
    default:
        break;
    }
    return {LoadFailure::network, code};
}

} // namespace tarnel::browser
