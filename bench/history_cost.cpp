// What the history costs: a page result's write (the GUI thread's share, and
// the time until it is committed), at an empty history and at 100 000 pages;
// and the history window on 100 000 pages: its open time and the longest
// stall of the GUI thread while it is used. Run by hand inside
// tests/x11-session (see README.md).
#include "history/history_reader.h"
#include "history/history_store.h"
#include "history_window/history_window.h"
#include "support/history_seed.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace tarnel;
using namespace Qt::StringLiterals;

struct Figures {
    double median = 0;
    double max = 0;
};

Figures figures(QList<double> values)
{
    std::ranges::sort(values);
    return {values.at(values.size() / 2), values.last()};
}

// A page result's write: the call on the GUI thread, and the call until the
// history's thread has committed it.
void timeWrites(history::HistoryStore &store, const char *when)
{
    const int run = store.startRun({.time = QDateTime::currentDateTimeUtc(),
        .domain = u"bench.test"_s,
        .speed = 15,
        .service = u"built-in"_s});
    QList<double> calls;
    QList<double> commits;
    for (int k = 1; k <= 300; ++k) {
        const proof::PageResult result = testing::seedPage(u"bench.test"_s, k % 52 + 1);
        QElapsedTimer timer;
        timer.start();
        store.addPage(run, result);
        calls.append(double(timer.nsecsElapsed()) / 1e3);
        store.flush(30000);
        commits.append(double(timer.nsecsElapsed()) / 1e3);
    }
    store.endRun(run, {.time = QDateTime::currentDateTimeUtc(), .outcome = u"completed"_s});
    const Figures call = figures(calls);
    const Figures commit = figures(commits);
    std::printf(
        "page result write, %s: call %.1f us (max %.1f), committed after %.0f us (max %.0f)\n",
        when, call.median, call.max, commit.median, commit.max);
}

// The longest gap between the GUI thread's turns while `work` runs.
class StallProbe final {
public:
    StallProbe()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    double run(const std::function<void()> &work)
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
        work();
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace

// Each of the history reader's reads as the window makes them on the GUI
// thread: the runs a screenful at a time (the view reads on as it
// scrolls), the other tables whole.
void timeQueries(const QString &path)
{
    history::HistoryReader reader(path);
    if (const QString error = reader.open(); !error.isEmpty()) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path), qPrintable(error));
        return;
    }
    const struct {
        const char *name;
        std::function<qsizetype()> read;
    } reads[] = {
        {"runs", [&] { return reader.runs(256).size(); }},
        {"a run's pages", [&] { return reader.runPages(1000).size(); }},
        {"domains", [&] { return reader.domains(500).size(); }},
        {"a domain's pages", [&] { return reader.sightings(u"a.test"_s).size(); }},
        {"a domain's chart", [&] { return reader.domainRuns(u"a.test"_s, 60).size(); }},
        {"templates", [&] { return reader.templates().size(); }},
    };
    for (const auto &read : reads) {
        QList<double> times;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer timer;
            timer.start();
            read.read();
            times.append(double(timer.nsecsElapsed()) / 1e6);
        }
        const Figures figure = figures(times);
        std::printf(
            "  window read, %s: %.2f ms (max %.2f)\n", read.name, figure.median, figure.max);
    }
}

// The window's open time, and the longest stalls of the GUI thread while it
// is scrolled, its runs selected, its domains shown and it reads a new page.
bool measureWindow(history::HistoryStore &store, const char *when)
{
    QList<double> opens;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        history_window::HistoryWindow window(store);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        opens.append(double(timer.nsecsElapsed()) / 1e6);
    }
    const Figures open = figures(opens);
    std::printf("history window open, %s: %.1f ms (max %.1f)\n", when, open.median, open.max);

    history_window::HistoryWindow window(store);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    auto *runsView = window.findChild<QTableView *>(u"runs"_s);
    auto *tabs = window.findChild<QTabWidget *>(u"tabs"_s);
    auto *domains = window.findChild<QComboBox *>(u"domains"_s);
    StallProbe probe;
    // Scroll the runs to their end, a screenful at a time, as a user drags.
    const double scrolling = probe.run([&] {
        for (int i = 0; i < 40; ++i) {
            runsView->verticalScrollBar()->setValue(runsView->verticalScrollBar()->maximum());
            QTest::qWait(10);
        }
    });
    const double selecting = probe.run([&] {
        for (int row = 0; row < 20; ++row) {
            runsView->selectRow(row * 50);
            QTest::qWait(10);
        }
    });
    const double domainsShown = probe.run([&] {
        tabs->setCurrentIndex(1);
        for (int i = 0; i < domains->count(); ++i) {
            domains->setCurrentIndex(i);
            QTest::qWait(10);
        }
        tabs->setCurrentIndex(2);
        QTest::qWait(10);
    });
    // A page result comes in; the window reads its tables again.
    const double refreshing = probe.run([&] {
        QSignalSpy refreshed(&window, &history_window::HistoryWindow::refreshed);
        const int run = store.startRun({.time = QDateTime::currentDateTimeUtc(),
            .domain = u"a.test"_s,
            .speed = 15,
            .service = u"built-in"_s});
        store.addPage(run, testing::seedPage(u"a.test"_s, 7));
        refreshed.wait(5000);
        QTest::qWait(50);
    });
    std::printf("history window in use, %s, longest GUI-thread stall: scrolling the "
                "runs %.1f ms, selecting runs %.1f ms, domains and templates %.1f ms, reading "
                "again after a page result %.1f ms\n",
        when, scrolling, selecting, domainsShown, refreshing);
    return true;
}

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"tarnel/history.sqlite"_s);
    {
        history::HistoryStore store(path);
        if (!QTest::qWaitFor([&] { return store.isReady(); }, 30000) || !store.isAvailable())
            return 1;
        timeWrites(store, "empty history");
        // The floor: the same window on a handful of runs, painted alike.
        if (!measureWindow(store, "1 run of 300 pages"))
            return 1;
    }
    QFile::remove(path);
    QFile::remove(path + u"-wal"_s);
    QFile::remove(path + u"-shm"_s);

    // 100 000 pages: 1924 runs of 52 pages, one a day, three domains.
    QList<testing::SeedRun> runs;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-2000);
    for (int i = 0; i < 1924; ++i) {
        runs.append({.domain = QStringList{u"a.test"_s, u"b.test"_s, u"c.test"_s}.at(i % 3),
            .start = start.addDays(i)});
    }
    QElapsedTimer seeding;
    seeding.start();
    if (!testing::seedHistory(path, runs)) {
        std::fprintf(stderr, "the history could not be seeded\n");
        return 1;
    }
    std::printf("seeded %lld pages in %.1f s\n", 1924LL * 52, double(seeding.elapsed()) / 1e3);

    history::HistoryStore store(path);
    if (!QTest::qWaitFor([&] { return store.isReady(); }, 30000) || !store.isAvailable())
        return 1;
    timeWrites(store, "100 000 pages");

    timeQueries(path);
    if (!measureWindow(store, "100 000 pages"))
        return 1;
    return 0;
}
