// A self-pipe: the signal handler writes one byte, which is all it may safely
// do; the event loop reads it and calls the handler.
#include "services/signals.h"

#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace tarnel::services {

namespace {

int pipeEnds[2] = {-1, -1};

extern "C" void noteSignal(int number)
{
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

namespace {

// The signals that end the program, and the request each makes.
constexpr struct {
    int number;
    TerminationRequest request;
} endingSignals[] = {
    {.number = SIGTERM, .request = TerminationRequest::terminate},
    {.number = SIGINT, .request = TerminationRequest::interrupt},
    {.number = SIGHUP, .request = TerminationRequest::hangUp},
    {.number = SIGQUIT, .request = TerminationRequest::quit},
};

TerminationRequest requestOf(int number)
{
    for (const auto &ending : endingSignals) {
        if (ending.number == number)
            return ending.request;
    }
    return TerminationRequest::terminate;
}

} // namespace

int exitCodeAfter(TerminationRequest request)
{
    for (const auto &ending : endingSignals) {
        if (ending.request == request)
            return 128 + ending.number;
    }
    return 128 + SIGTERM;
}

void onTerminationRequest(QObject *context, std::function<void(TerminationRequest)> handler)
{
    if (pipeEnds[0] >= 0 || ::pipe(pipeEnds) != 0)
        return;
    for (const int end : pipeEnds) {
        // Close-on-exec: the engine's helper processes get neither end.
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    auto *notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, context);
    QObject::connect(
        notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
            // The first signal of a batch says what was asked.
            char bytes[16];
            int first = -1;
            while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
                if (first < 0)
                    first = bytes[0];
            }
            if (first >= 0)
                handler(requestOf(first));
        });
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const auto &ending : endingSignals)
        ::sigaction(ending.number, &action, nullptr);
}

} // namespace tarnel::services
