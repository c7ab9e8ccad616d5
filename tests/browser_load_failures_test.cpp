// What the pane tells its load-failure handler: the failure of the address
// written last and of nothing else, a server that keeps its page past the
// load timeout, and the end of the renderer.
#include "support/browser_test_window.h"
#include "support/engine_test_main.h"
#include "support/local_http_server.h"
#include "support/pane_test.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <optional>

#include <sched.h>
#include <unistd.h>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using ui::LoadFailure;

class BrowserLoadFailuresTest final : public PaneTest {
    Q_OBJECT
public:
    using PaneTest::PaneTest;

private Q_SLOTS:
    void initTestCase()
    {
        m_server.route("/page", HttpResponse::titled("page"));
        m_server.route("/hang", HttpResponse::hanging());
        m_server.route("/broken", HttpResponse{500, {}, {}});
        HttpResponse slow = HttpResponse::titled("slow");
        slow.delayMs = 800;
        m_server.route("/slow", slow);
        {
            LocalHttpServer gone;
            m_closed = u"http://127.0.0.1:%1/"_s.arg(gone.port());
        }
        m_server.route("/wanders",
            HttpResponse::titled("wanders",
                "<iframe src='/broken'></iframe><iframe src='" + m_closed.toUtf8()
                    + "'></iframe><script>onload = () => setTimeout(() => { location = '"
                    + m_closed.toUtf8() + "'; }, 100);</script>"));
    }

    void eachWriteIsWatchedAfresh();
    void writtenOverLoadsAreNotReported_data();
    void writtenOverLoadsAreNotReported();
    void hangingServerTimesOutAndItsLoadStops();
    void stoppedRendererIsNoServerTimeout();
    void blankPageNeverFails();
    void loadedPagesOwnWanderingsAreNotReported();
    void rendererEndIsReportedAsExpected();
    void reportedFailureEndsTheWatch();
    void noNetworkIsUnreachable();

private:
    // The fixture's init() makes a fresh pane for each case; every case
    // starts with this.
    void listen()
    {
        m_server.releaseHanging();
        m_reports.clear();
        pane()->onLoadFailed(
            [this](const ui::PaneLoadFailure &failure) { m_reports.append(failure); });
        pane()->setLoadTimeout(1500ms);
    }
    QString at(const QString &path) const { return m_server.origin() + path; }
    void verifyNoFurtherReportWithin(int ms)
    {
        const qsizetype before = m_reports.size();
        QTest::qWait(ms);
        QCOMPARE(m_reports.size(), before);
    }
    // Kills the renderer and waits until the pane's page has seen it end.
    void killRenderer()
    {
        const qint64 renderer = pane()->page()->renderProcessPid();
        QVERIFY(renderer > 0);
        QSignalSpy terminated(pane()->page(), &QWebEnginePage::renderProcessTerminated);
        QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
        QVERIFY(terminated.wait(10000));
    }

    QList<ui::PaneLoadFailure> m_reports;
    QString m_closed;
};

void BrowserLoadFailuresTest::eachWriteIsWatchedAfresh()
{
    listen();
    // Written as the user would, without the scheme: reported as written.
    const QString written = at(u"/broken?n=1"_s).mid(7);
    for (int write = 1; write <= 2; ++write) {
        pane()->setAddress(written);
        QTRY_COMPARE(m_reports.size(), write);
        QCOMPARE(m_reports.last().failure, LoadFailure::httpStatus);
        QCOMPARE(m_reports.last().status, 500);
        QCOMPARE(m_reports.last().address, written);
    }
    QVERIFY(loadAndWait(pane(), at(u"/page"_s)));
    verifyNoFurtherReportWithin(200);
}

void BrowserLoadFailuresTest::writtenOverLoadsAreNotReported_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("afterMs");

    // Over a load in every phase: before its failure, around it, and a slow
    // page that arrives after the next write.
    for (int afterMs : {0, 20, 25, 30, 35, 40, 45, 50, 55, 60, 80})
        QTest::addRow("refused, %d ms", afterMs) << m_closed << afterMs;
    QTest::newRow("error status") << u"/broken"_s << 0;
    QTest::newRow("hanging") << u"/hang"_s << 100;
    QTest::newRow("slow page") << u"/slow"_s << 100;
}

void BrowserLoadFailuresTest::writtenOverLoadsAreNotReported()
{
    listen();
    QFETCH(QString, first);
    QFETCH(int, afterMs);
    if (first.startsWith(u'/'))
        first = at(first);

    // Short enough to fall inside the wait below, long enough that a loaded
    // machine brings the second page in before it.
    pane()->setLoadTimeout(1500ms);
    pane()->setAddress(first);
    QTest::qWait(afterMs);
    // A reported failure of the first write is fine only if it came before
    // the second.
    const qsizetype before = m_reports.size();
    pane()->setAddress(at(u"/page?second"_s));
    QTRY_COMPARE(pane()->caption(), u"page"_s);
    QTest::qWait(1700); // past the load timeout of both
    QCOMPARE(m_reports.size(), before);
    for (const ui::PaneLoadFailure &report : std::as_const(m_reports))
        QCOMPARE(report.address, first);
}

void BrowserLoadFailuresTest::hangingServerTimesOutAndItsLoadStops()
{
    listen();
    QVERIFY(loadAndWait(pane(), at(u"/page"_s)));
    pane()->setLoadTimeout(400ms);
    pane()->setAddress(at(u"/hang?query"_s));
    QVERIFY(m_server.waitForRequest("/hang"));
    QTRY_COMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.first().failure, LoadFailure::timedOut);
    QCOMPARE(m_reports.first().status, 400); // the wait, as it was set
    QCOMPARE(m_reports.first().address, at(u"/hang?query"_s));
    QTRY_VERIFY(!pane()->page()->isLoading());
    verifyNoFurtherReportWithin(600);
}

// The server answers, but the renderer, stopped, cannot take the page: the
// page did not respond, and the server is not blamed.
void BrowserLoadFailuresTest::stoppedRendererIsNoServerTimeout()
{
    listen();
    QVERIFY(loadAndWait(pane(), at(u"/page?first"_s)));
    const qint64 renderer = pane()->page()->renderProcessPid();
    QVERIFY(renderer > 0);
    // Shorter than the time the pane gives a renderer to let go of its page.
    pane()->setLoadTimeout(1000ms);
    QCOMPARE(::kill(pid_t(renderer), SIGSTOP), 0);
    pane()->setAddress(at(u"/slow?stopped"_s));
    QVERIFY(m_server.waitForRequest("/slow"));
    const bool reported = QTest::qWaitFor([&] { return !m_reports.isEmpty(); }, 10000);
    ::kill(pid_t(renderer), SIGCONT);
    QVERIFY(reported);
    QCOMPARE(m_reports.first().failure, LoadFailure::unresponsive);
    QCOMPARE(m_reports.first().address, at(u"/slow?stopped"_s));
}

void BrowserLoadFailuresTest::blankPageNeverFails()
{
    listen();
    pane()->setLoadTimeout(100ms);
    pane()->setAddress(at(u"/hang"_s));
    pane()->setAddress(u"about:blank"_s);
    verifyNoFurtherReportWithin(500);
    pane()->setAddress(QString());
    verifyNoFurtherReportWithin(300);
}

void BrowserLoadFailuresTest::loadedPagesOwnWanderingsAreNotReported()
{
    listen();
    QVERIFY(loadAndWait(pane(), at(u"/wanders"_s)));
    QTRY_COMPARE(pane()->address(), m_closed);
    verifyNoFurtherReportWithin(300);
    // Its renderer's end is still reported, with the address written.
    killRenderer();
    QTRY_COMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.first().failure, LoadFailure::crashed);
    QCOMPARE(m_reports.first().address, at(u"/wanders"_s));
}

void BrowserLoadFailuresTest::rendererEndIsReportedAsExpected()
{
    listen();
    QVERIFY(loadAndWait(pane(), at(u"/page?1"_s)));
    pane()->expectRendererEnd(LoadFailure::outOfMemory);
    killRenderer();
    QTRY_COMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.last().failure, LoadFailure::outOfMemory);

    QVERIFY(loadAndWait(pane(), at(u"/page?2"_s)));
    pane()->expectRendererEnd(LoadFailure::none);
    killRenderer();
    verifyNoFurtherReportWithin(300);

    // An expectation holds for one end only.
    QVERIFY(loadAndWait(pane(), at(u"/page?3"_s)));
    killRenderer();
    QTRY_COMPARE(m_reports.size(), 2);
    QCOMPARE(m_reports.last().failure, LoadFailure::crashed);
    QCOMPARE(m_reports.last().address, at(u"/page?3"_s));
}

void BrowserLoadFailuresTest::reportedFailureEndsTheWatch()
{
    listen();
    pane()->setLoadTimeout(300ms);
    pane()->setAddress(at(u"/hang?watched"_s));
    QVERIFY(m_server.waitForRequest("/hang"));
    pane()->reportLoadFailure(LoadFailure::outOfMemory, 7);
    QCOMPARE(m_reports.size(), 1); // at once
    QCOMPARE(m_reports.first().failure, LoadFailure::outOfMemory);
    QCOMPARE(m_reports.first().status, 7);
    QCOMPARE(m_reports.first().address, at(u"/hang?watched"_s));
    // Not told again when the wait runs out.
    QTest::qWait(600);
    QCOMPARE(m_reports.size(), 1);
}

namespace {

constexpr char emptyNetworkMode[] = "--in-empty-network";

// Run in a network namespace of its own, where not even loopback is up: the
// pane loads a local address and prints the failure it reports.
int loadInEmptyNetwork(int argc, char **argv)
{
    browser::prepareProcess();
    QApplication application(argc, argv);
    browser::Engine engine;
    PaneWindow window(engine);
    std::optional<ui::PaneLoadFailure> reported;
    window.pane->onLoadFailed([&](const ui::PaneLoadFailure &failure) { reported = failure; });
    window.pane->setAddress(u"http://127.0.0.1:54321/seo/seo.asp"_s);
    if (!QTest::qWaitFor([&] { return reported.has_value(); }, 20000))
        return 3;
    std::printf("failure %d status %d\n", int(reported->failure), reported->status);
    return 0;
}

} // namespace

// No route at all: the engine's "unreachable" (-109, or -106 once it sees
// itself offline), through the engine rather than as a code on its own.
void BrowserLoadFailuresTest::noNetworkIsUnreachable()
{
    if (geteuid() != 0)
        QSKIP("a network namespace of the test's own needs root (unshare(CLONE_NEWNET))");
    QProcess helper;
    helper.setProgram(QCoreApplication::applicationFilePath());
    helper.setArguments({QString::fromLatin1(emptyNetworkMode), u"-platform"_s, u"offscreen"_s});
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.setChildProcessModifier([] {
        if (::unshare(CLONE_NEWNET) != 0)
            ::_exit(4);
    });
    helper.start();
    QVERIFY(helper.waitForFinished(40000));
    if (helper.exitCode() == 4)
        QSKIP("no network namespace can be made here");
    const QByteArray output = helper.readAllStandardOutput().trimmed();
    QCOMPARE(helper.exitCode(), 0);
    QCOMPARE(output.split(' ').value(1).toInt(), int(LoadFailure::unreachable));
    const int code = output.split(' ').value(3).toInt();
    QVERIFY2(code == -109 || code == -106, output.constData());
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], emptyNetworkMode) == 0)
        return loadInEmptyNetwork(argc, argv);
    return runEngineTest<BrowserLoadFailuresTest>(argc, argv);
}

#include "browser_load_failures_test.moc"
