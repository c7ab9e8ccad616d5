// The memory watch: where its limit comes from, and that it ends a renderer
// only while the id it holds still names that process.
#include "browser/memory_watcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <csignal>

using namespace tarnel;
using browser::MemoryWatcher;
using browser::WatchedRenderer;

namespace {

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "memory_watcher_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QStringList warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && qstrcmp(context.category, "tarnel.browser") == 0)
        warnings.append(text);
}

struct LimitCase {
    const char *value; // nullptr: not set
    qint64 limit;
    int warnings;
};

class LimitFromEnvironment : public ::testing::TestWithParam<LimitCase> { };

TEST_P(LimitFromEnvironment, KeepsTheDefaultForAnythingOutOfRange)
{
    const LimitCase &c = GetParam();
    if (c.value)
        qputenv("TARNEL_RENDERER_MEMORY_LIMIT_MB", c.value);
    else
        qunsetenv("TARNEL_RENDERER_MEMORY_LIMIT_MB");
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    const qint64 limit = MemoryWatcher::limitFromEnvironment();
    qInstallMessageHandler(previous);
    qunsetenv("TARNEL_RENDERER_MEMORY_LIMIT_MB");
    EXPECT_EQ(limit, c.limit);
    EXPECT_EQ(warnings.size(), c.warnings) << warnings.join(u'\n').toStdString();
}

constexpr qint64 mib = qint64(1) << 20;
constexpr qint64 byDefault = MemoryWatcher::defaultLimit;

INSTANTIATE_TEST_SUITE_P(Values, LimitFromEnvironment,
    ::testing::Values(LimitCase{nullptr, byDefault, 0}, LimitCase{"", byDefault, 0},
        LimitCase{"200", 200 * mib, 0}, LimitCase{" 200 ", 200 * mib, 0},
        LimitCase{"0", 0, 0}, // the one way to turn the watch off
        LimitCase{"1048576", 1048576 * mib, 0}, LimitCase{"-1", byDefault, 1},
        LimitCase{"-200", byDefault, 1}, LimitCase{"1048577", byDefault, 1},
        LimitCase{"9223372036854775807", byDefault, 1},
        LimitCase{"99999999999999999999", byDefault, 1}, LimitCase{"lots", byDefault, 1},
        LimitCase{"1.5", byDefault, 1}, LimitCase{"200MB", byDefault, 1}));

// A process of this test's own, standing in for a renderer.
class StandIn {
public:
    StandIn()
    {
        m_process.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        m_process.waitForStarted();
    }
    ~StandIn()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    qint64 pid() const { return m_process.processId(); }
    bool running() { return !m_process.waitForFinished(300); }

private:
    QProcess m_process;
};

// A watcher of one stand-in renderer, known by `startShift` ticks off its
// real start: not 0 when the id has passed to another process since.
struct WatchedStandIn {
    explicit WatchedStandIn(quint64 startShift = 0)
        : process(browser::renderer::identify(standIn.pid()).value_or(browser::renderer::Process{}))
        , watcher(
              [this] {
                  return QList<WatchedRenderer>{{process, [this] { ++ended; }}};
              },
              nullptr)
    {
        process.started -= startShift;
    }

    StandIn standIn;
    browser::renderer::Process process;
    int ended = 0;
    MemoryWatcher watcher;
};

struct CheckCase {
    const char *what;
    qint64 limit;
    quint64 startShift;
    bool ends;
};

class Check : public ::testing::TestWithParam<CheckCase> { };

TEST_P(Check, EndsOnlyTheSameRendererPastTheLimit)
{
    application();
    const CheckCase &c = GetParam();
    WatchedStandIn watched(c.startShift);
    ASSERT_GT(watched.process.pid, 0);
    watched.watcher.setLimit(c.limit);
    watched.watcher.check();
    EXPECT_EQ(watched.ended, c.ends ? 1 : 0) << c.what;
    EXPECT_EQ(watched.standIn.running(), !c.ends) << c.what;
    if (c.startShift != 0) {
        EXPECT_FALSE(browser::renderer::end(watched.process));
        EXPECT_TRUE(watched.standIn.running());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Check,
    ::testing::Values(CheckCase{"past the limit", 1, 0, true},
        CheckCase{"under the limit", qint64(64) << 30, 0, false},
        CheckCase{"turned off", 0, 0, false},
        // The renderer seen earlier under this id started at another time.
        CheckCase{"the id names another process", 1, 1, false}));

// The poll keeps its reader open: it reads the process it was opened on,
// and nothing once that one has ended or when the id named another.
TEST(MemoryReader, ReadsOnlyTheProcessItWasOpenedOn)
{
    application();
    auto standIn = std::make_unique<StandIn>();
    const auto process = browser::renderer::identify(standIn->pid());
    ASSERT_TRUE(process.has_value());
    const browser::renderer::MemoryReader reader(*process);
    EXPECT_GT(reader.privateMemory().value_or(0), 0);
    auto earlier = *process;
    earlier.started -= 1;
    EXPECT_FALSE(browser::renderer::MemoryReader(earlier).privateMemory().has_value());
    standIn.reset(); // killed and reaped
    EXPECT_FALSE(reader.privateMemory().has_value());
}

// The poll's own look, from its thread, leads to the end on the owner's
// thread: the page hears why from there before the engine tells it.
// Turned off, the watch ends nothing, whatever a renderer holds.
TEST(MemoryWatcher, ItsOwnPollEndsARendererPastTheLimitUnlessTurnedOff)
{
    application();
    for (const qint64 limit : {qint64(1), qint64(0)}) {
        WatchedStandIn watched;
        ASSERT_GT(watched.process.pid, 0);
        watched.watcher.setLimit(limit);
        const QDeadlineTimer deadline(limit > 0 ? 10000 : 3 * MemoryWatcher::pollMs);
        while (watched.ended == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_EQ(watched.ended, limit > 0 ? 1 : 0) << "limit " << limit;
        EXPECT_EQ(watched.standIn.running(), limit == 0) << "limit " << limit;
    }
}

// The frames' renderers are found among the program's own descendants (the
// zygotes stand between), by the engine's argument; a process elsewhere on
// the system with the same argument is no renderer of this program.
TEST(ProgramRenderers, AreTheDescendantsOfTypeRenderer)
{
    application();
    // The program, a zygote standing in ("outer"), its renderer, and what that started.
    QProcess zygote;
    zygote.start(QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("sh -c 'sleep 60; :' renderer --type=renderer; :"),
            QStringLiteral("outer")});
    ASSERT_TRUE(zygote.waitForStarted());
    const qint64 zygotePid = zygote.processId();
    qint64 stranger = 0;
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 60; :"), QStringLiteral("stranger"),
            QStringLiteral("--type=renderer")},
        {}, &stranger));
    const QDeadlineTimer deadline(5000);
    while (browser::renderer::programDescendants().size() < 3 && !deadline.hasExpired())
        QThread::msleep(20);
    const std::vector<qint64> descendants = browser::renderer::programDescendants();
    const std::vector<browser::renderer::Process> renderers = browser::renderer::programRenderers();
    ::kill(pid_t(stranger), SIGKILL);
    for (const qint64 pid : descendants)
        ::kill(pid_t(pid), SIGKILL);
    zygote.waitForFinished();

    EXPECT_EQ(descendants.size(), 3U);
    EXPECT_EQ(std::count(descendants.begin(), descendants.end(), zygotePid), 1);
    ASSERT_EQ(renderers.size(), 1U);
    EXPECT_NE(renderers.front().pid, zygotePid);
    EXPECT_NE(renderers.front().pid, stranger);
    EXPECT_EQ(std::count(descendants.begin(), descendants.end(), renderers.front().pid), 1);
}

} // namespace
