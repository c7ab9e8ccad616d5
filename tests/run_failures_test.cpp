// Runs that cannot go on end at once and say why: the whole program in one
// process (the real window, the standard handlers and the real engine)
// against services on 127.0.0.1 that fail in each way a service can. What the
// service's page does after it has loaded ends nothing.
#include "browser/web_pane.h"
#include "services/domain_names.h"
#include "support/browser_test_window.h"
#include "support/engine_test_main.h"
#include "support/program_test.h"
#include "support/standin_batch_page.h"
#include "support/test_certificate.h"

#include <QApplication>
#include <QTest>

#include <csignal>
#include <vector>

using namespace tarnel;
using namespace tarnel::testing;
using namespace tarnel::ui::names;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tarnel::ui::Property;

namespace {

// Starts the program once and then makes its service fail in one way after another, looking at
// what the window shows and what reaches ServicesUnderTest. A test sets the route or the host
// first, then calls startRun, and reads the message boxes through a DialogWatcher and the recorded
// ends from m_services. Since window, engine and servers live through all the tests, init brings
// the window back to rest and the routes to their defaults before each one.
const QByteArray batchPage = standInBatchPage();

// Where a run goes, and what it ended with.
class ServicesUnderTest final : public ui::RunServices {
public:
    ui::BatchService batchQueryService() override { return {host}; }
    ui::DomainCheck checkDomain(const ui::Text &typed) override
    {
        return services::checkDomain(typed);
    }
    bool claimDomain(const ui::RunDomain &) override { return true; }
    void recordRunStart(const ui::RunDomain &, const ui::Text &) override { }
    void recordRunEnd(ui::RunOutcome outcome, const ui::Text &reason) override
    {
        ends.push_back({outcome, reason});
    }
    void noteStartRefused(ui::StartRefusal) override { }
    void notePageShown(std::int32_t, std::int32_t) override { }

    ui::Text host;
    // Ends in the order they came. The tests check the count as well, so a run that ends twice is
    // noticed.
    std::vector<std::pair<ui::RunOutcome, ui::Text>> ends;
};

// The value none stands for faults that lie in the host alone, such as an unknown name or a closed
// port; the server's route then stays as init left it.
enum class Fault { none, hang, status500, status404, badCertificate, dropped, rendererKilled };

// The "信息：" boxes are acknowledged; any other question (the certificate's)
// is turned down.
void answer(QDialog *dialog)
{
    if (dialog->windowTitle() == u"信息："_s)
        pressDefault(dialog);
    else
        pressEscape(dialog);
}

// Leaves out boxes with another title, so the certificate question, which goes through the same
// watcher, does not count as a message.
QStringList messageBoxTexts(const DialogWatcher &watcher)
{
    QStringList texts;
    for (const SeenDialog &seen : watcher.seen()) {
        if (seen.title == u"信息："_s)
            texts.append(seen.text);
    }
    return texts;
}

} // namespace

// QTest needs the enum known as a metatype to keep it in a data column. The macro has to stand at
// global scope, hence after the namespace.
Q_DECLARE_METATYPE(Fault)

class RunFailuresTest final : public ProgramTest {
    Q_OBJECT
public:
    explicit RunFailuresTest(LocalHttpServer &server)
        : ProgramTest(server)
        , m_tls(selfSignedTlsConfiguration())
    {
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.route("/query", HttpResponse::titled("query"));
        m_server.route("/", HttpResponse::titled("maker"));
        m_tls.route("/seo/seo.asp", HttpResponse::html(batchPage));
        // The engine comes before the window whose pane uses it, and cleanupTestCase lets go of
        // them in the opposite order.
        m_engine = std::make_unique<browser::Engine>();
        QVERIFY(startProgram(&m_services));
        QVERIFY(webPane());
        // The time a server may keep its page, short for the test.
        webPane()->setLoadTimeout(1500ms);
    }

    void init()
    {
        // A test may leave its run going, as the one with the failing frames does; the same button
        // then cancels it. With any other caption there is nothing to cancel, and a click could
        // start a run.
        if (text(runButton, Property::caption) == gbk("取消"))
            clickStart();
        m_frame->write(pane, Property::address, ui::Text("about:blank"));
        QTest::qWait(200);
        m_server.route("/seo/seo.asp", HttpResponse::html(batchPage));
        m_server.route("/", HttpResponse::titled("maker"));
        m_services.host = "batch.tarnel.test";
        // Emptied after the cancel above, so that an end it records is not taken for the next
        // test's.
        m_services.ends.clear();
        m_server.clearLog();
    }

    // QTest calls this after a failed row as well, so requests held open by hanging() are let go
    // before the next one.
    void cleanup() { m_server.releaseHanging(); }

    void cleanupTestCase()
    {
        m_frame.reset();
        m_engine.reset();
    }

    void serviceFaultEndsTheRun_data();
    void serviceFaultEndsTheRun();
    void pagesOwnFailuresAfterItLoadedEndNothing();
    void makersPageFailingAfterCompletionShowsNothing();

private:
    browser::WebPane *webPane() const { return qobject_cast<browser::WebPane *>(widgetOf(pane)); }
    void startRun()
    {
        m_frame->write(domainBox, Property::content, gbk("maker.tarnel.test"));
        m_frame->write(speedBox, Property::content, ui::Text("15"));
        clickStart();
    }
    // The window as after 取消.
    void verifyIdle()
    {
        QCOMPARE(text(runButton, Property::caption), gbk("开始"));
        QCOMPARE(text(progressText, Property::caption), gbk("0/52"));
        QCOMPARE(m_frame->readInteger(progressBar, Property::position), 0);
        QCOMPARE(m_frame->readInteger(runTimer, Property::period), 0);
        QVERIFY(!m_frame->readBoolean(domainBox, Property::disabled));
        QVERIFY(!m_frame->readBoolean(speedBox, Property::disabled));
        QTRY_COMPARE(text(pane, Property::address), ui::Text("about:blank"));
    }

    LocalHttpServer m_tls;
    ServicesUnderTest m_services;
};

void RunFailuresTest::serviceFaultEndsTheRun_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");

    quint16 closedPort = 0;
    {
        // A server that has come and gone leaves a port number on which nothing listens, so a
        // connection to it is refused.
        LocalHttpServer gone;
        closedPort = gone.port();
    }
    const QString service = u"batch.tarnel.test"_s;
    // The stand-in rules resolve no name outside tarnel.test.
    QTest::newRow("unknown host") << u"nowhere.invalid"_s << Fault::none
                                  << u"找不到该网站的服务器"_s;
    QTest::newRow("refused") << u"127.0.0.1:%1"_s.arg(closedPort) << Fault::none
                             << u"服务器拒绝了连接"_s;
    // The pane waits 1.5 s here (above), and says so.
    QTest::newRow("timed out") << service << Fault::hang << u"服务器在 1.5 秒内没有送来页面"_s;
    QTest::newRow("status 500") << service << Fault::status500 << u"服务器返回了错误 500"_s;
    QTest::newRow("status 404") << service << Fault::status404 << u"服务器返回了错误 404"_s;
    QTest::newRow("certificate") << service << Fault::badCertificate << u"网站的安全证书无效"_s;
    QTest::newRow("connection dropped")
        << service << Fault::dropped << u"网络错误 -324"_s; // ERR_EMPTY_RESPONSE
    QTest::newRow("page crashed") << service << Fault::rendererKilled << u"页面崩溃了"_s;
}

void RunFailuresTest::serviceFaultEndsTheRun()
{
    QFETCH(QString, host);
    QFETCH(Fault, fault);
    QFETCH(QString, reason);

    switch (fault) {
    case Fault::none:
    case Fault::rendererKilled:
        break;
    case Fault::hang:
        m_server.route("/seo/seo.asp", HttpResponse::hanging());
        break;
    case Fault::status500:
        m_server.route("/seo/seo.asp",
            HttpResponse{500, {{"Content-Type", "text/html"}}, "<title>server error</title>"});
        break;
    case Fault::status404:
        m_server.route("/seo/seo.asp", HttpResponse{404, {}, {}});
        break;
    case Fault::badCertificate:
        // The service itself is plain http, so it sends the pane on to the TLS server with the
        // self-signed certificate. The message expected below still names the http address the run
        // started with.
        m_server.route("/seo/seo.asp",
            HttpResponse::redirect(m_tls.origin().toUtf8() + "/seo/seo.asp?url=maker"));
        break;
    case Fault::dropped:
        m_server.route("/seo/seo.asp", HttpResponse::dropped());
        break;
    }
    m_services.host = gbk(host);

    DialogWatcher watcher(answer);
    startRun();
    QCOMPARE(text(runButton, Property::caption), gbk("取消"));
    if (fault == Fault::rendererKilled) {
        QVERIFY(m_server.waitForRequest("/query", 2));
        const qint64 renderer = webPane()->page()->renderProcessPid();
        // A pid of 0 must not reach kill: it would send SIGKILL to the test's own process group.
        QVERIFY(renderer > 0);
        QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
    }

    // The domain and the 15 in this address are what startRun types. Both values go in with one
    // arg call, so a '%' in the host could not be taken for the reason's place marker.
    const QString message
        = u"无法打开 http://%1/seo/seo.asp?url=maker.tarnel.test/&page=52&auto=yes&ttime=15：%2。"_s
              .arg(host, reason);
    QTRY_COMPARE_WITH_TIMEOUT(messageBoxTexts(watcher), QStringList{message}, 10000);
    verifyIdle();
    QCOMPARE(m_services.ends.size(), std::size_t(1));
    QCOMPARE(m_services.ends.front().first, ui::RunOutcome::failed);
    // The recorded reason is the same sentence as in the box, in GBK.
    QCOMPARE(m_services.ends.front().second, gbk(message));
    // One box, and no other word from what is left of that load.
    QTest::qWait(300);
    QCOMPARE(messageBoxTexts(watcher).size(), 1);
}

void RunFailuresTest::pagesOwnFailuresAfterItLoadedEndNothing()
{
    quint16 closedPort = 0;
    {
        LocalHttpServer gone;
        closedPort = gone.port();
    }
    m_server.route("/broken", HttpResponse{500, {}, {}});
    // Frames that fail, then a navigation of its own that fails.
    m_server.route("/seo/seo.asp",
        HttpResponse::titled("batch",
            "<iframe src='/missing'></iframe><iframe src='http://nowhere.invalid/'></iframe>"
            "<iframe src='http://127.0.0.1:"
                + QByteArray::number(closedPort)
                + "/'></iframe>"
                  "<script>onload = () => setTimeout(() => { location = '/broken'; }, 200);"
                  "</script>"));

    DialogWatcher watcher(answer);
    startRun();
    // Steps of 300 ms in place of the typed 15 s: quick enough for a test, yet slow enough for the
    // polling to see the caption while it reads 4/52.
    m_frame->write(runTimer, Property::period, 300);
    QVERIFY(m_server.waitForRequest("/broken"));
    QTRY_COMPARE(text(progressText, Property::caption), gbk("4/52"));
    QCOMPARE(text(runButton, Property::caption), gbk("取消"));
    QVERIFY(messageBoxTexts(watcher).isEmpty());
    QVERIFY(m_services.ends.empty());
}

void RunFailuresTest::makersPageFailingAfterCompletionShowsNothing()
{
    m_server.route("/", HttpResponse{500, {}, {}});

    DialogWatcher watcher(answer);
    startRun();
    // 52 steps of 10 ms take about half a second, well inside the 10 s allowed.
    m_frame->write(runTimer, Property::period, 10);
    QTRY_COMPARE_WITH_TIMEOUT(text(runButton, Property::caption), gbk("完成"), 10000);
    QVERIFY(m_server.waitForRequest("/"));
    QTRY_COMPARE(text(pane, Property::address), ui::Text("http://maker.tarnel.test/"));
    QTest::qWait(300);
    QVERIFY(messageBoxTexts(watcher).isEmpty());
    QCOMPARE(text(runButton, Property::caption), gbk("完成"));
    QCOMPARE(text(progressText, Property::caption), gbk("52/52"));
    // Still one end: the failed load of the maker's page, which comes after completion, adds no
    // second one.
    QCOMPARE(m_services.ends.size(), std::size_t(1));
    QCOMPARE(m_services.ends.front().first, ui::RunOutcome::completed);
}

int main(int argc, char **argv)
{
    return runEngineTest<RunFailuresTest>(argc, argv);
}

#include "run_failures_test.moc"
