// A sign of life from a page's renderer: a script in a world of the
// program's own that only a renderer free to run it can answer. A renderer
// that is stopped, or busy in a loop that never yields, stays silent.
#pragma once

#include <QObject>

#include <chrono>
#include <functional>

class QWebEnginePage;

namespace tarnel::browser {

// Calls `answer` once, from the event loop: true when the renderer replied
// within `wait` (or the page has no renderer to blame), false when it did
// not. Nothing is called once `context` has gone.
void probeRenderer(QWebEnginePage &page, std::chrono::milliseconds wait, QObject *context,
    std::function<void(bool responded)> answer);

} // namespace tarnel::browser
