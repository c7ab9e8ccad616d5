// The pass of a run's walk: the header that the pane's own load of the
// built-in batch page carries, so that the service makes the run's walk for
// that load alone. A query page's fetch, its frames, a pop-up and any other
// process never have it: the header goes only on a main-frame request that
// the program itself started (a typed navigation of the pane's page), and
// neither a page nor its scripts can read a request's headers.
#pragma once

#include <QByteArray>
#include <QUrl>
#include <QWebEngineUrlRequestInfo>

namespace tarnel::browser {

struct WalkPass {
    QByteArray pass; // empty: none
    QUrl walkOrigin; // the built-in service's, e.g. http://127.0.0.1:4711
};

// Whether a request of that kind, to `address`, is the pane's own load of
// the batch page at the walk's origin.
bool takesWalkPass(const WalkPass &pass, const QUrl &address,
    QWebEngineUrlRequestInfo::ResourceType type,
    QWebEngineUrlRequestInfo::NavigationType navigation);

// Adds the pass to `info` when it is that load.
void stampWalkPass(const WalkPass &pass, QWebEngineUrlRequestInfo &info);

} // namespace tarnel::browser
