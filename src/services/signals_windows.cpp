// Windows asks a windowed program to end by closing its windows, which the
// frame handles already; there is nothing more to catch.
#include "services/signals.h"

#include <csignal>

namespace tarnel::services {

int exitCodeAfter(TerminationRequest request)
{
    // The POSIX numbers, which a caller's scripts know: SIGHUP is 1, SIGQUIT 3.
    switch (request) {
    case TerminationRequest::interrupt:
        return 128 + SIGINT;
    case TerminationRequest::hangUp:
        return 128 + 1;
    case TerminationRequest::quit:
        return 128 + 3;
    case TerminationRequest::terminate:
        break;
    }
    return 128 + SIGTERM;
}

void onTerminationRequest(QObject *, std::function<void(TerminationRequest)>) { }

} // namespace tarnel::services
