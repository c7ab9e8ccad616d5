// What watching the query pages costs: one built-in walk of stand-in query
// pages (20 KB of text, 200 links, one of them to the domain) through the
// real window, pane and service, with the frame observer or without it. It
// prints the CPU time of the program and its engine's processes, and their
// proportional memory at the end, per page. Run by hand inside
// tests/x11-session, once a mode, each in a fresh process (see README.md):
//
//   tarnel_bench_observer observed 20
//   tarnel_bench_observer plain 20
#include "app/frame.h"
#include "browser/browser_engine.h"
#include "browser/browser_process.h"
#include "contract/names.h"
#include "services/program_services.h"
#include "start/start_up.h"
#include "text/gbk.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

using namespace tarnel;
using namespace Qt::StringLiterals;

// The engine's processes are the program's descendants.
QList<int> family()
{
    // Starts from this process and sweeps /proc until a whole pass adds nothing. One pass may not
    // be enough, since the entries are sorted as text: a child 1000 comes before its parent 999
    // and is only matched on the next sweep.
    QList<int> pids{int(getpid())};
    for (bool grew = true; grew;) {
        grew = false;
        for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
            bool number = false;
            const int pid = entry.toInt(&number);
            if (!number || pids.contains(pid))
                continue;
            QFile stat(u"/proc/%1/stat"_s.arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            // The command name stands in parentheses and may hold spaces or ')' itself, so fields
            // are counted from after the last ')': index 0 is the state, index 1 the parent's pid.
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (pids.contains(fields.value(1).toInt())) {
                pids.append(pid);
                grew = true;
            }
        }
    }
    return pids;
}

// Sums the user and system time each process has used since it began, so only the difference of
// two calls measures a stretch of work. The kernel counts in clock ticks: at 100 ticks a second,
// 250 ticks give 2.5 s.
double cpuSeconds(const QList<int> &pids)
{
    double ticks = 0;
    for (const int pid : pids) {
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        ticks += fields.value(11).toDouble() + fields.value(12).toDouble(); // utime, stime
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// PSS charges a process only its share of the pages it has in common with others, so the sum over
// the family does not count shared memory several times, as adding up RSS would.
double pssMiB(const QList<int> &pids)
{
    double kib = 0;
    for (const int pid : pids) {
        QFile rollup(u"/proc/%1/smaps_rollup"_s.arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            // The colon keeps out Pss_Anon and similar lines, which are parts of the same total.
            if (line.startsWith("Pss:"))
                kib += line.mid(4).trimmed().split(' ').value(0).toDouble();
        }
    }
    return kib / 1024;
}

QByteArray queryPage()
{
    QByteArray html = "<!doctype html><title>rank</title><meta name=robots content=noindex>";
    for (int i = 0; i < 200; ++i)
        html += "<p>line " + QByteArray::number(i) + " of the site's report, " + QByteArray(60, 'x')
            + " <a href=\"http://other" + QByteArray::number(i) + ".example/\">other</a></p>";
    html += "<a href=\"http://www.bench.example/\" rel=nofollow>bench.example</a>";
    return html;
}

} // namespace

int main(int argc, char **argv)
{
    browser::prepareProcess();
    QApplication application(argc, argv);
    const bool observed = application.arguments().value(1) != u"plain"_s;
    const int pages = std::max(2, application.arguments().value(2).toInt());
    constexpr int millisecondsPerSecond = 100; // 1.5 s a page

    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(state.path()));
    QDir().mkpath(state.filePath(u"tarnel"_s));

    QHttpServer site;
    site.route(u"/q"_s, [] { return QHttpServerResponse("text/html", queryPage()); });
    auto *socket = new QTcpServer(&site);
    if (!socket->listen(QHostAddress::LocalHost, 0))
        return 1;
    site.bind(socket);
    QFile list(state.filePath(u"tarnel/query-pages.txt"_s));
    if (!list.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < 4; ++i)
        list.write("http://127.0.0.1:" + QByteArray::number(socket->serverPort())
            + "/q?n=" + QByteArray::number(i) + "&d={domain}\n");
    list.close();

    browser::Engine engine;
    services::ProgramServices services("", millisecondsPerSecond);
    // Without the observer the profile never gets the script; the pane
    // still walks, with the run's pass.
    if (observed) {
        start::recordFramesOf(engine, services);
    } else {
        QObject::connect(&engine, &browser::Engine::frameRequested, &services,
            &services::ProgramServices::frameRequested);
        QObject::connect(&services, &services::ProgramServices::frameObserverChanged, &engine,
            &browser::Engine::setRunWalk);
    }
    int results = 0;
    QObject::connect(
        &services, &services::ProgramServices::pageResult, &services, [&results] { ++results; });
    app::Frame frame(run::standardHandlers(), &services);
    if (!frame.start(&ui::mainWindowDefinition(), engine.paneFactory())
        || !QTest::qWaitForWindowExposed(frame.window()->widget()))
        return 1;
    QTest::qWait(2000); // the engine's processes settle

    const QList<int> before = family();
    const double cpuBefore = cpuSeconds(before);
    QElapsedTimer clock;
    clock.start();
    frame.write(ui::names::domainBox, ui::Property::content, ui::Text("bench.example"));
    frame.write(ui::names::speedBox, ui::Property::content, ui::Text("15"));
    QTest::mouseClick(frame.window()->find(ui::names::runButton)->widget(), Qt::LeftButton);
    frame.write(ui::names::runTimer, ui::Property::period, 15 * millisecondsPerSecond);
    QTest::qWait(pages * 15 * millisecondsPerSecond);
    const QList<int> after = family();
    const double cpu = cpuSeconds(after) - cpuBefore;
    const double pss = pssMiB(after);
    std::printf("%s: %d pages in %.1f s, %d results; CPU %.1f ms a page; PSS %.1f MiB at the "
                "end\n",
        observed ? "observed" : "plain", pages, double(clock.elapsed()) / 1000, results,
        cpu * 1000 / pages, pss);
    QTest::mouseClick(frame.window()->find(ui::names::runButton)->widget(), Qt::LeftButton);
    QTest::qWait(500);
    return 0;
}
