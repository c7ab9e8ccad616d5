// Requests from outside to end the program (SIGTERM, SIGINT, SIGHUP and
// SIGQUIT where there are such signals), turned into calls on the event loop.
#pragma once

#include <QObject>

#include <functional>

namespace tarnel::services {

enum class TerminationRequest {
    terminate, // SIGTERM
    interrupt, // SIGINT, Ctrl+C
    hangUp, // SIGHUP: the terminal went away
    quit, // SIGQUIT, Ctrl+backslash
};

// The exit code that tells a caller the program ended on that signal: 128 + its number.
int exitCodeAfter(TerminationRequest request);

// From now on, a request to end calls `handler` from the event loop, as long
// as `context` lives. Call once, after the QApplication is made.
void onTerminationRequest(QObject *context, std::function<void(TerminationRequest)> handler);

} // namespace tarnel::services
