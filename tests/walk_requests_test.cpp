// What the built-in service's walk fetches: in its query frames the page's
// document, its scripts, its own requests and frames (a page may send its
// own frame on by script), but no image, font or media, and of a frame
// nested in it only its document, stopped before its scripts. The same
// page as the maker's page in the pane, or in a pop-up, loads all of them.
#include "browser/frame_observer.h"
#include "browser/request_blocker.h"
#include "service/batch_query_server.h"
#include "service/query_pages.h"
#include "support/browser_test_window.h"
#include "support/engine_test_main.h"
#include "support/pane_test.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

enum class Where { walk, pane, popup };

// Everything a heavy query page asks for, by the path the server sees. The
// nested frame's script may be fetched ahead by the engine's preload scanner,
// but must not run: running, it asks for /nested-ran.
const QByteArrayList needless
    = {"/pic.png", "/face.woff2", "/clip.webm", "/nested.png", "/nested-ran"};
const QByteArrayList needed = {"/heavy", "/app.js", "/own", "/nested"};

} // namespace

Q_DECLARE_METATYPE(Where)

class WalkRequestsTest final : public PaneTest {
    Q_OBJECT
public:
    using PaneTest::PaneTest;

private Q_SLOTS:
    void initTestCase()
    {
        m_server.route("/heavy",
            HttpResponse::titled("rank",
                "<style>@font-face{font-family:F;src:url(/face.woff2)}body{font-family:F}</style>"
                "<p>shop.example</p><img src=\"/pic.png\">"
                "<video autoplay muted src=\"/clip.webm\"></video>"
                "<iframe src=\"http://ads.tarnel.test/nested\"></iframe>"
                "<script src=\"/app.js\"></script>"));
        m_server.route(
            "/app.js", HttpResponse{200, {{"Content-Type", "text/javascript"}}, "fetch('/own');"});
        m_server.route("/own", HttpResponse::text("ok"));
        m_server.route("/nested",
            HttpResponse::titled(
                "ad", "<img src=\"/nested.png\"><script src=\"/nested.js\"></script>"));
        m_server.route("/moving",
            HttpResponse::titled("moving", "<script>location.replace('/moved')</script>"));
        m_server.route("/moved", HttpResponse::titled("moved"));
        m_server.route("/opener", HttpResponse::titled("opener"));
        m_server.route("/nested.js",
            HttpResponse{200, {{"Content-Type", "text/javascript"}}, "fetch('/nested-ran');"});
        m_server.route("/nested-ran", HttpResponse::text("ok"));
        for (const char *path : {"/pic.png", "/face.woff2", "/clip.webm", "/nested.png"})
            m_server.route(
                path, HttpResponse{200, {{"Content-Type", "application/octet-stream"}}, "x"});

        m_service.setQueryPages(
            service::parseQueryPages("http://q1.tarnel.test/heavy?d={domain}\n"
                                     "http://q2.tarnel.test/moving?d={domain}\n"));
        QVERIFY(m_service.listen());
    }

    void fetchesWhatTheVisitNeeds_data();
    void fetchesWhatTheVisitNeeds();
    void walkPageIsTheBuiltInBatchPage();

private:
    service::BatchQueryServer m_service{100};
};

void WalkRequestsTest::fetchesWhatTheVisitNeeds_data()
{
    QTest::addColumn<Where>("where");
    QTest::addColumn<bool>("trimmed");
    QTest::newRow("walk's query frame") << Where::walk << true;
    QTest::newRow("maker's page in the pane") << Where::pane << false;
    QTest::newRow("pop-up") << Where::popup << false;
}

void WalkRequestsTest::fetchesWhatTheVisitNeeds()
{
    QFETCH(Where, where);
    QFETCH(bool, trimmed);

    const QString heavy = u"http://q1.tarnel.test/heavy?d=shop.example"_s;
    // As during a run, the observer and the stop of nested frames are in,
    // but for the maker's page, which comes after.
    const service::WalkSettings run{.secret = "s",
        .walkOrigin = m_service.origin(),
        .domains = {u"shop.example"_s},
        .walkPass = "p"};
    m_service.armWalk(run.walkPass);
    m_engine->setRunWalk(run);
    browser::installFrameObserver(
        *m_engine->profile(), where == Where::pane ? service::WalkSettings{} : run);
    switch (where) {
    case Where::walk:
        pane()->setAddress(
            u"http://%1/seo/seo.asp?url=shop.example/&page=2&auto=yes&ttime=15"_s.arg(
                m_service.host()));
        break;
    case Where::pane:
        pane()->setAddress(heavy);
        break;
    case Where::popup: {
        QWebEnginePage *popup = openPopup();
        QVERIFY(popup);
        m_server.clearLog();
        popup->load(QUrl(heavy));
        break;
    }
    }
    for (const QByteArray &path : needed)
        QVERIFY2(m_server.waitForRequest(path), path.constData());
    if (trimmed) {
        // Long enough for what the page asked for at the same time to have come.
        QTest::qWait(1000);
        for (const QByteArray &path : needless)
            QVERIFY2(m_server.countFor(path) == 0, path.constData());
        // The second page sends its frame on by script: that is the visit too.
        QVERIFY(m_server.waitForRequest("/moved"));
    } else {
        for (const QByteArray &path : needless)
            QVERIFY2(m_server.waitForRequest(path), path.constData());
    }
}

void WalkRequestsTest::walkPageIsTheBuiltInBatchPage()
{
    using browser::RequestBlocker;
    QVERIFY(RequestBlocker::isWalkPage(QUrl(u"http://127.0.0.1:4711/seo/seo.asp?url=a.com/"_s)));
    QVERIFY(
        !RequestBlocker::isWalkPage(QUrl(u"http://batch.tarnel.test/seo/seo.asp?url=a.com/"_s)));
    QVERIFY(!RequestBlocker::isWalkPage(QUrl(u"http://127.0.0.1:4711/seo/walk.js"_s)));
    QVERIFY(!RequestBlocker::isWalkPage(QUrl(u"https://127.0.0.1:4711/seo/seo.asp"_s)));
}

int main(int argc, char **argv)
{
    return runEngineTest<WalkRequestsTest>(argc, argv);
}

#include "walk_requests_test.moc"
