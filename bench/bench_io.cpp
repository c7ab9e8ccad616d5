/*
 * Supplies clocks, event output, command input and waits for a program that runs in a Qt event
 * loop. Input and waits meet in poke(): a chunk read from standard input, like any other change a
 * caller reports, makes each pending wait test its condition again and quit its loop if that
 * holds. Pending waits sit in one static list without a lock, used as a stack because waits can
 * nest, so waiting and poking belong on one thread.
 */
#include "bench_io.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <vector>

#include <unistd.h>

namespace tarnel::bench {

namespace {

std::int64_t clockNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct WaitFrame {
    QEventLoop *loop;
    const std::function<bool()> *condition;
};

std::vector<WaitFrame> &waitFrames()
{
    static std::vector<WaitFrame> frames;
    return frames;
}

} // namespace

std::int64_t monotonicNs()
{
    return clockNs(CLOCK_MONOTONIC);
}

std::int64_t bootTimeNs()
{
    return clockNs(CLOCK_BOOTTIME);
}

std::int64_t processStartBootTimeNs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces and parentheses: count fields after the last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // The text after ") " begins with field 3, so field 22 is at index 19.
    constexpr int startTimeField = 22 - 3; // field 22, counted from field 3 (state)
    if (fields.size() <= startTimeField)
        return -1;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    // At 100 ticks a second one tick is 10,000,000 ns, so a start time of 250 ticks gives
    // 2,500,000,000 ns.
    return fields.at(startTimeField).toLongLong() * (1'000'000'000 / ticksPerSecond);
}

void emitEvent(const QJsonObject &event)
{
    const QByteArray line = "BENCH " + QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fflush(stdout);
}

CommandReader::CommandReader(QObject *parent)
    : QObject(parent)
    , m_notifier(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&m_notifier, &QSocketNotifier::activated, this, &CommandReader::readAvailable);
}

QString CommandReader::take()
{
    return m_lines.isEmpty() ? QString() : m_lines.takeFirst();
}

void CommandReader::readAvailable()
{
    char chunk[4096];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // Zero is end of input, a negative count a failed read. A descriptor at its end stays
    // readable, so an enabled notifier would keep firing.
    if (got <= 0) {
        // The driver went away: stop listening, and let waits see it.
        m_notifier.setEnabled(false);
        m_closed = true;
    } else {
        m_buffer.append(chunk, got);
        // One read may bring several lines or part of one; an unfinished line stays in m_buffer
        // until its newline arrives.
        for (qsizetype end; (end = m_buffer.indexOf('\n')) >= 0;) {
            m_lines.append(QString::fromUtf8(m_buffer.left(end)).trimmed());
            m_buffer.remove(0, end + 1);
        }
    }
    Waiter::poke();
}

void Waiter::poke()
{
    for (const WaitFrame &frame : waitFrames()) {
        if ((*frame.condition)())
            frame.loop->quit();
    }
}

bool Waiter::until(const std::function<bool()> &condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    // The frame points at locals of this call, so it has to be popped before returning. Nested
    // waits end innermost first, so the last frame is then this call's own.
    waitFrames().push_back({&loop, &condition});
    loop.exec();
    waitFrames().pop_back();
    // Tested afresh, as the loop may have been ended by the deadline or by a condition that has
    // since changed.
    return condition();
}

void Waiter::sleep(int ms)
{
    // This loop is not in the wait list, so poke() cannot cut it short; timers and input are still
    // served meanwhile.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace tarnel::bench
