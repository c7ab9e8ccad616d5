// The soak scenario: start/cancel cycles, then runs whose renderer the
// driver kills half-way: each must fail with its box and leave the window
// idle, and the run after it must complete and reach the maker's page.
#include "harness.h"

#include "contract/batch_query.h"
#include "contract/names.h"
#include "run/texts.h"
#include "text/gbk.h"

#include <QJsonArray>

#include <random>

namespace tarnel::bench {

namespace {

using namespace Qt::StringLiterals;
using namespace ui::names;
using ui::Property;

double msBetween(std::int64_t from, std::int64_t to)
{
    return double(to - from) / 1e6;
}

} // namespace

// Cycles come first, so they run before any renderer has been killed.
void Harness::runSoak()
{
    soakCycles();
    soakKills();
}

void Harness::soakCycles()
{
    std::mt19937 random(m_options.seed);
    std::uniform_int_distribution<int> pause(20, 200);
    QJsonArray startMs, cancelMs, failures;
    for (int cycle = 1; cycle <= m_options.cycles && !quitRequested(); ++cycle) {
        m_ticks = 0;
        type();
        const std::int64_t t0 = monotonicNs();
        click();
        const std::int64_t t1 = monotonicNs();
        QStringList wrong;
        if (read(runButton, Property::caption) != run::texts::cancel.gbk)
            wrong << u"caption after start"_s;
        if (read(progressText, Property::caption) != batch_query::firstPage)
            wrong << u"label after start"_s;
        if (readInteger(runTimer, Property::period) != m_options.speed.toInt() * 1000)
            wrong << u"period after start"_s;
        Waiter::sleep(pause(random));
        const std::int64_t t2 = monotonicNs();
        click();
        const std::int64_t t3 = monotonicNs();
        if (read(runButton, Property::caption) != run::texts::start.gbk)
            wrong << u"caption after cancel"_s;
        if (read(progressText, Property::caption) != batch_query::noPage)
            wrong << u"label after cancel"_s;
        if (readInteger(runTimer, Property::period) != 0
            || readInteger(progressBar, Property::position) != 0)
            wrong << u"timer or bar after cancel"_s;
        if (m_frame->readBoolean(domainBox, Property::disabled))
            wrong << u"domain box still disabled"_s;
        if (m_ticks != 0)
            wrong << u"ticked during a short cycle"_s;
        startMs.append(msBetween(t0, t1));
        cancelMs.append(msBetween(t2, t3));
        if (!wrong.isEmpty())
            failures.append(QJsonObject{{u"cycle"_s, cycle}, {u"wrong"_s, wrong.join(u", "_s)}});
    }
    emitEvent({{u"event"_s, u"cycles"_s}, {u"cycles"_s, startMs.size()}, {u"failures"_s, failures},
        {u"start_click_ms"_s, startMs}, {u"cancel_click_ms"_s, cancelMs}});
}

void Harness::soakKills()
{
    const std::int32_t periodMs = m_options.periodMs > 0 ? m_options.periodMs : 100;
    const QString typed = text::fromGbk(ui::Text(typedDomain));
    // 无法打开 %1：%2。 with the crash for %2, in the window's own Chinese.
    const QString cannotOpen = QString::fromUtf8(run::texts::cannotOpen.source);
    const QString expectedStart = cannotOpen.section(u"%1"_s, 0, 0);
    const QString expectedEnd
        = cannotOpen.section(u"%1"_s, 1)
              .replace(u"%2"_s, QString::fromUtf8(run::texts::crashed.source));
    for (int kill = 1; kill <= m_options.kills && !quitRequested(); ++kill) {
        m_run = kill;
        m_ticks = 0;
        type();
        click();
        m_frame->write(runTimer, Property::period, periodMs);
        // Let the walk get going before the renderer goes.
        const bool walking = Waiter::until([this] { return m_ticks >= 10; }, 10000);
        const int terminationsBefore = m_terminations;
        const qsizetype boxesBefore = m_boxes.size();
        emitEvent({{u"event"_s, u"kill-now"_s}, {u"run"_s, kill}, {u"ticks"_s, m_ticks}});
        Waiter::until([&] { return m_killReports.size() >= kill || driverGone(); }, 10000);
        const int killed = m_killReports.size() >= kill ? m_killReports.at(kill - 1) : -1;
        // The run fails with a box, which answerBox() presses away.
        Waiter::until([&] { return m_boxes.size() > boxesBefore; }, 10000);
        Waiter::until([&] { return m_terminations > terminationsBefore; }, 5000);
        const int ticksAtEnd = m_ticks;
        const Box box = m_boxes.size() > boxesBefore ? m_boxes.at(boxesBefore) : Box{};
        const bool reported = box.title == u"信息："_s && box.text.startsWith(expectedStart)
            && box.text.contains(typed) && box.text.endsWith(expectedEnd);
        QStringList notIdle;
        if (read(runButton, Property::caption) != run::texts::start.gbk)
            notIdle << u"caption"_s;
        if (read(progressText, Property::caption) != batch_query::noPage)
            notIdle << u"label"_s;
        if (readInteger(runTimer, Property::period) != 0)
            notIdle << u"timer"_s;
        if (m_frame->readBoolean(domainBox, Property::disabled))
            notIdle << u"domain box"_s;
        // Nothing ticks once the run has failed.
        Waiter::sleep(3 * periodMs);
        if (m_ticks != ticksAtEnd)
            notIdle << u"ticked after the failure"_s;

        // The next run, with its renderer left alone.
        m_ticks = 0;
        type();
        click();
        m_frame->write(runTimer, Property::period, periodMs);
        const qint64 loadsBefore = m_makersPageLoads;
        const bool completed = Waiter::until(
            [this] { return read(runButton, Property::caption) == run::texts::finished.gbk; },
            periodMs * batch_query::pageCount + 30000);
        const bool makersPage = completed && waitForMakersPage(loadsBefore, 3000);
        emitEvent({{u"event"_s, u"kill-run"_s}, {u"run"_s, kill}, {u"walking"_s, walking},
            {u"killed"_s, killed}, {u"terminations_seen"_s, m_terminations - terminationsBefore},
            {u"box"_s, box.text}, {u"failure_reported"_s, reported},
            {u"not_idle"_s, notIdle.join(u", "_s)}, {u"idle"_s, notIdle.isEmpty()},
            {u"boxes"_s, int(m_boxes.size() - boxesBefore)}, {u"next_completed"_s, completed},
            {u"next_label"_s, label()}, {u"next_makers_page"_s, makersPage}});
    }
}

} // namespace tarnel::bench
