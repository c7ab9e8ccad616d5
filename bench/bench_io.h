// How the bench harness talks to bench/driver: one JSON object a line on
// standard output, plain command lines on standard input, and waits that
// sleep in the event loop instead of polling, so that an idle harness costs
// what the program costs.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace tarnel::bench {

std::int64_t monotonicNs();
// CLOCK_BOOTTIME, the clock /proc/<pid>/stat counts process start times in.
std::int64_t bootTimeNs();
// This process's start time from /proc/self/stat, in nanoseconds of CLOCK_BOOTTIME.
std::int64_t processStartBootTimeNs();

// Prints `event` as "BENCH {...}" and flushes; the engine writes its own
// noise to the same streams.
void emitEvent(const QJsonObject &event);

// Lines that the driver writes to standard input.
class CommandReader final : public QObject {
public:
    explicit CommandReader(QObject *parent = nullptr);

    // The oldest unread line, or a null string.
    QString take();
    bool closed() const { return m_closed; }

private:
    void readAvailable();

    QSocketNotifier m_notifier;
    QByteArray m_buffer;
    QStringList m_lines;
    bool m_closed = false;
};

// Spins a nested event loop until a condition holds. Whatever may make a
// condition true calls poke(); nothing is checked on a clock.
class Waiter final {
public:
    static void poke();
    // False when `timeoutMs` passed first.
    static bool until(const std::function<bool()> &condition, int timeoutMs);
    static void sleep(int ms);
};

} // namespace tarnel::bench
