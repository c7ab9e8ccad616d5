// Hostile query pages in built-in runs, through the real window, pane and
// engine: each costs its own turn and nothing more. The query pages live on
// loopback addresses of their own (127.0.0.2 and up), each a site apart from
// the walk page on 127.0.0.1; the walk runs at 10 ms a second.
#include "services/program_services.h"
#include "start/start_up.h"
#include "support/engine_test_main.h"
#include "support/program_test.h"

#include "browser/memory_watcher.h"
#include "browser/web_pane.h"
#include "support/standin_network.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <map>

#ifndef TARNEL_RUNNER
#error "TARNEL_RUNNER names the fast command-line runner"
#endif

using namespace tarnel;
using namespace tarnel::testing;
using namespace tarnel::ui::names;
using namespace Qt::StringLiterals;
using tarnel::ui::Property;

namespace {

constexpr int millisecondsPerSecond = 10;
constexpr int periodMs = 15 * millisecondsPerSecond; // the speed "15"
constexpr int pageCount = 52;

// Each asks without end, as fast as it can, from its first script on.
const QByteArray floodingPages[][2] = {
    {"/console",
        "for (let n = 0;; ++n) { console.log('line ' + n); console.warn('warning ' + n); "
        "console.error('error ' + n + ' ' + 'x'.repeat(80)); }"},
    {"/alert", "for (let n = 0;; ++n) alert('alert ' + n);"},
    {"/confirm", "while (true) confirm('again?');"},
    {"/prompt", "while (true) prompt('name?', 'x'.repeat(80));"},
};

const QByteArray linkingPage = "<!doctype html><title>good</title>"
                               "<p>Sites: <a href=\"http://shop.example/\">shop.example</a></p>";

} // namespace

class HostilePagesTest final : public ProgramTest {
    Q_OBJECT
public:
    explicit HostilePagesTest(LocalHttpServer &server)
        : ProgramTest(server)
    {
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_config.isValid() && m_state.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
        QVERIFY(QDir().mkpath(m_config.filePath(u"tarnel"_s)));
        QVERIFY(m_hostile.isListening() && m_good.isListening());
        m_server.route("/", HttpResponse::html("<title>maker</title>"));
        m_hostile.route("/spin",
            HttpResponse::html("<!doctype html><title>spin</title>"
                               "<script>while (true) {}</script>"));
        m_good.route("/good", HttpResponse::html(linkingPage));
        // Some 50 MB of text, sent as fast as the engine takes it.
        QByteArray text;
        const QByteArray line = QByteArray("lorem ipsum dolor sit amet ").repeated(40) + '\n';
        while (text.size() < 50 << 20)
            text += line;
        m_hostile.route("/big", HttpResponse::text(std::move(text)));
        for (const auto &[path, script] : floodingPages) {
            m_hostile.route(path,
                HttpResponse::html(
                    "<!doctype html><title>asking</title><script>" + script + "</script>"));
        }
        m_engine = std::make_unique<browser::Engine>();
    }

    void init() { startAt(millisecondsPerSecond); }

    void cleanup()
    {
        m_frame.reset();
        m_services.reset();
    }

    void cleanupTestCase() { m_engine.reset(); }

    // A page that spins for ever in its frame holds up neither the pages
    // after it nor the next run in the same window.
    void spinningPageCostsOnlyItsTurn()
    {
        writeList(
            {m_hostile.origin() + u"/spin?d={domain}"_s, m_good.origin() + u"/good?d={domain}"_s});
        runToTheEnd(1);
        // (A page that showed nothing is asked for once more, by the program.)
        QVERIFY(m_good.countFor("/good") >= pageCount / 2);
        QCOMPARE(int(m_results.size()), pageCount);
        int linked = 0;
        for (const auto &[page, result] : m_results)
            linked += result.outcome == proof::Outcome::linked;
        QVERIFY2(linked >= pageCount / 2 - 2, qPrintable(QString::number(linked)));

        writeList({m_good.origin() + u"/good?d={domain}"_s});
        m_good.clearLog();
        runToTheEnd(2);
        QVERIFY(m_good.countFor("/good") >= pageCount);
        linked = 0;
        for (const auto &[page, result] : m_results)
            linked += result.outcome == proof::Outcome::linked;
        QVERIFY2(linked >= pageCount - 4, qPrintable(QString::number(linked)));
    }

    // A page too large for a renderer has its frame's renderer ended, and is
    // recorded so; the walk page keeps its own, and the next pages come.
    void tooLargePageEndsOnlyItsRenderer()
    {
        // Turns of 1.2 s: long enough for the page to grow past the limit.
        cleanup();
        startAt(8 * millisecondsPerSecond);
        m_engine->setRendererMemoryLimit(qint64(96) << 20);
        writeList(
            {m_hostile.origin() + u"/big?d={domain}"_s, m_good.origin() + u"/good?d={domain}"_s});
        m_good.clearLog();
        startRun();
        auto *view = qobject_cast<browser::WebPane *>(widgetOf(pane));
        const auto tooLarge = [this] {
            for (const auto &[page, result] : m_results) {
                if (result.evidence.reason == service::PageResults::tooLarge)
                    return page;
            }
            return 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(tooLarge() > 0, 20000);
        const qint64 walkRenderer = view->page()->renderProcessPid();
        const qsizetype goodBefore = m_good.countFor("/good");
        QVERIFY(m_good.waitForRequest("/good", int(goodBefore) + 2, 10000));
        QCOMPARE(view->page()->renderProcessPid(), walkRenderer);
        QCOMPARE(text(runButton, Property::caption), gbk("取消"));
        clickStart();
        QTRY_COMPARE_WITH_TIMEOUT(m_runsEnded, 1, 20000);
        m_engine->setRendererMemoryLimit(browser::MemoryWatcher::defaultLimit);
        QCOMPARE(m_results.at(tooLarge()).outcome, proof::Outcome::unknown);
        QVERIFY(m_results.at(tooLarge()).address.find("/big?") != std::string::npos);
    }

    void floodingPageLeavesTheOutputAlone_data()
    {
        QTest::addColumn<QString>("path");
        for (const auto &[path, script] : floodingPages)
            QTest::newRow(path.constData()) << QString::fromLatin1(path);
    }

    // A whole command-line run, whose stderr is the program's own: a page
    // that floods the console or asks dialogs without end is counted, not
    // printed or shown, and the run ends as it should.
    void floodingPageLeavesTheOutputAlone()
    {
        QFETCH(QString, path);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        for (const QString &folder : {u"config/tarnel"_s, u"state"_s, u"runtime"_s})
            QVERIFY(QDir().mkpath(home.filePath(folder)));
        QFile::setPermissions(
            home.filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile list(home.filePath(u"config/tarnel/query-pages.txt"_s));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // The good page on a host of its own (localhost, the same server), so
        // that the walk's spacing of one host does not hold it behind the
        // flooding one's second look.
        const QString good = m_good.origin().replace(u"127.0.0.1"_s, u"localhost"_s);
        list.write((m_hostile.origin() + path + u"?d={domain}\n"_s + good + u"/good?d={domain}\n"_s)
                       .toUtf8());
        list.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DISPLAY"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
        environment.insert(u"XDG_STATE_HOME"_s, home.filePath(u"state"_s));
        environment.insert(u"XDG_RUNTIME_DIR"_s, home.filePath(u"runtime"_s));
        environment.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s,
            QString::fromLatin1(standInHostRulesSwitch(m_server.port())));
        QProcess runner;
        runner.setProcessEnvironment(environment);
        qint64 errorBytes = 0;
        connect(&runner, &QProcess::readyReadStandardError, this,
            [&] { errorBytes += runner.readAllStandardError().size(); });
        m_good.clearLog();
        runner.start(QStringLiteral(TARNEL_RUNNER), {u"run"_s, u"shop.example"_s});
        // A line a page and a few more: some 4 KiB.
        constexpr qint64 mostOutput = 16 * 1024;
        const bool ended = QTest::qWaitFor(
            [&] { return runner.state() == QProcess::NotRunning || errorBytes > mostOutput; },
            90000);
        if (runner.state() != QProcess::NotRunning) {
            runner.kill();
            runner.waitForFinished();
        }
        QVERIFY2(errorBytes <= mostOutput, qPrintable(u"%1 bytes on stderr"_s.arg(errorBytes)));
        QVERIFY(ended);
        QCOMPARE(runner.exitStatus(), QProcess::NormalExit);
        QCOMPARE(runner.exitCode(), 0);
        // The pages after the flooding ones went on being visited and read
        // (at this pace, a page whose frame has 150 ms on a busy machine,
        // behind a flood of messages, is often not read in time).
        QVERIFY2(m_good.countFor("/good") >= pageCount / 2 - 1,
            qPrintable(QString::number(m_good.countFor("/good"))));
        QFile record(home.filePath(u"state/tarnel/runs.csv"_s));
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QByteArray lines = record.readAll();
        QVERIFY2(lines.count(",linked,") > 0, qPrintable(QString::number(lines.count(",linked,"))));
    }

private:
    // The program with its services' walk at `msPerSecond`.
    void startAt(int msPerSecond)
    {
        m_msPerSecond = msPerSecond;
        m_services = std::make_unique<services::ProgramServices>(std::string_view(), msPerSecond);
        start::recordFramesOf(*m_engine, *m_services);
        m_runsEnded = 0;
        connect(m_services.get(), &services::ProgramServices::pageResult, this,
            [this](const proof::PageResult &result) { m_results[result.page] = result; });
        connect(m_services.get(), &services::ProgramServices::runEnded, this,
            [this] { ++m_runsEnded; });
        QVERIFY(startProgram(m_services.get()));
    }

    void writeList(const QStringList &lines)
    {
        QFile list(m_config.filePath(u"tarnel/query-pages.txt"_s));
        QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(lines.join(u'\n').toUtf8() + '\n');
    }

    // A whole run for shop.example at the test's pace, until every page has its result.
    void runToTheEnd(int runs)
    {
        startRun();
        QTRY_COMPARE_WITH_TIMEOUT(text(runButton, Property::caption), gbk("完成"), 40000);
        QTRY_COMPARE_WITH_TIMEOUT(m_runsEnded, runs, 20000);
    }

    void startRun()
    {
        m_results.clear();
        m_frame->write(domainBox, Property::content, ui::Text("shop.example"));
        m_frame->write(speedBox, Property::content, ui::Text("15"));
        clickStart();
        QCOMPARE(text(runButton, Property::caption), gbk("取消"));
        m_frame->write(runTimer, Property::period, 15 * m_msPerSecond);
    }

    QTemporaryDir m_config;
    QTemporaryDir m_state;
    LocalHttpServer m_hostile{u"127.0.0.2"_s};
    LocalHttpServer m_good{u"127.0.0.3"_s};
    std::unique_ptr<services::ProgramServices> m_services;
    std::map<int, proof::PageResult> m_results;
    int m_runsEnded = 0;
    int m_msPerSecond = millisecondsPerSecond;
};

int main(int argc, char **argv)
{
    return runEngineTest<HostilePagesTest>(argc, argv);
}

#include "hostile_pages_test.moc"
