// Windows asks a windowed program to end by closing its windows, which the
// frame handles already; there is nothing more to catch.
#include "app/signals.h"

#include <csignal>

namespace tarnel::app {

int exitCodeAfter(TerminationRequest request)
{
    return 128 + (request == TerminationRequest::interrupt ? SIGINT : SIGTERM);
}

void onTerminationRequest(QObject *, std::function<void(TerminationRequest)>) { }

} // namespace tarnel::app
