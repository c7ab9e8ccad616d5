// Requests from outside to end the program (SIGTERM, SIGINT where there are
// such signals), turned into calls on the event loop.
#pragma once

#include <QObject>

#include <functional>

namespace tarnel::app {

// From now on, a request to end calls `handler` from the event loop, as long
// as `context` lives. Call once, after the QApplication is made.
void onTerminationRequest(QObject *context, std::function<void()> handler);

} // namespace tarnel::app
