// What the engine's report on a finished main-frame load means for the
// window: which failure it is, if any.
#pragma once

#include "contract/contract.h"

#include <QWebEngineLoadingInfo>

namespace tarnel::browser {

struct LoadOutcome {
    ui::LoadFailure failure = ui::LoadFailure::none;
    int status = 0; // the HTTP status, or the engine's error code for `network`
};

// The engine's error codes (net_error_list.h) the reading tells apart.
namespace netError {
inline constexpr int aborted = -3;
inline constexpr int timedOut = -7;
inline constexpr int connectionRefused = -102;
inline constexpr int nameNotResolved = -105;
inline constexpr int internetDisconnected = -106;
inline constexpr int addressUnreachable = -109;
inline constexpr int connectionTimedOut = -118;
inline constexpr int nameResolutionFailed = -137;
} // namespace netError

// none for a load that succeeded, was stopped, or was replaced by another.
LoadOutcome loadOutcome(
    QWebEngineLoadingInfo::LoadStatus status, QWebEngineLoadingInfo::ErrorDomain domain, int code);

} // namespace tarnel::browser
