// The pane's side of a built-in walk, as Qt WebEngine 6.4 really does it: the
// run's pass goes only with the pane's own load of the batch page, never
// with a page's fetch, frame, reload or link, nor with a pop-up's load; the
// web channel is the program's world's alone, and a page's own script can
// neither reach it nor fake the pass.
#include "browser/pane_walk.h"
#include "browser/walk_pass.h"
#include "support/engine_test_main.h"
#include "support/pane_test.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

// Runs `script` in the program's world of the page's top frame.
QVariant evaluateInProgramWorld(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, 5000);
    return result;
}

} // namespace

class WalkChannelTest final : public PaneTest {
    Q_OBJECT
public:
    using PaneTest::PaneTest;

private Q_SLOTS:
    void initTestCase()
    {
        // The batch path on the test's server: every request for it is logged.
        m_server.route("/seo/seo.asp", [](const RecordedRequest &request) {
            if (request.query == "top")
                return HttpResponse::titled("walk",
                    "<iframe src=\"/seo/seo.asp?frame\"></iframe>"
                    "<script>fetch('/seo/seo.asp?fetch',{headers:{'X-Tarnel-Walk':'guess'}})"
                    ".catch(()=>{});</script>");
            if (request.query == "moved")
                return HttpResponse::redirect("/seo/seo.asp?target");
            return HttpResponse::titled("other");
        });
        // A top page and its frame, both of whose worlds post to the top page.
        m_server.route("/worlds",
            HttpResponse::titled("worlds",
                "<script>window.got=[];addEventListener('message',e=>got.push(e.data.from));"
                "</script><iframe src=\"/worlds-child\"></iframe>"));
        m_server.route("/worlds-child", HttpResponse::titled("child"));
        m_server.route("/opener", HttpResponse::titled("opener"));
        m_server.route("/away", HttpResponse::redirect("/seo/seo.asp?landed"));
    }

    void passGoesWithThePanesOwnLoadAlone();
    void channelIsTheProgramWorldsAlone();

private:
    service::WalkSettings run() const
    {
        return {.secret = "s", .walkOrigin = m_server.origin(), .domains = {}, .walkPass = "p"};
    }
    QByteArray passOf(const QByteArray &query, int count = 1)
    {
        for (const RecordedRequest &seen : m_server.requestsFor("/seo/seo.asp")) {
            if (seen.query == query && --count == 0)
                return seen.header("X-Tarnel-Walk");
        }
        return "none";
    }
    bool waitForQuery(const QByteArray &query, int count = 1)
    {
        return QTest::qWaitFor(
            [&] {
                int seen = 0;
                for (const RecordedRequest &request : m_server.requestsFor("/seo/seo.asp"))
                    seen += request.query == query ? 1 : 0;
                return seen >= count;
            },
            10000);
    }
};

void WalkChannelTest::passGoesWithThePanesOwnLoadAlone()
{
    m_engine->setRunWalk(run());
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/seo/seo.asp?top"_s));
    QVERIFY(waitForQuery("frame") && waitForQuery("fetch"));
    QCOMPARE(passOf("top"), QByteArray("p"));
    // The page's frame and fetch have none; the fetch has the page's own guess.
    QCOMPARE(passOf("frame"), QByteArray());
    QCOMPARE(passOf("fetch"), QByteArray("guess"));

    // A reload or a link of the page's own is no load of the program's.
    evaluate(pane()->page(), u"location.reload(); 0"_s);
    QVERIFY(waitForQuery("top", 2));
    QCOMPARE(passOf("top", 2), QByteArray());
    evaluate(pane()->page(), u"location.href = '/seo/seo.asp?link'; 0"_s);
    QVERIFY(waitForQuery("link"));
    QCOMPARE(passOf("link"), QByteArray());

    // Where the server sends the program's load: the header stays on.
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/seo/seo.asp?moved"_s));
    QVERIFY(waitForQuery("target"));
    QCOMPARE(passOf("moved"), QByteArray("p"));
    QCOMPARE(passOf("target"), QByteArray("p"));
    // A load of another address that its server sends here has none.
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/away"_s));
    QVERIFY(waitForQuery("landed"));
    QCOMPARE(passOf("landed"), QByteArray());

    // A pop-up's load has none, nor the pane's once the run is over.
    QWebEnginePage *popup = openPopup();
    QVERIFY(popup);
    popup->load(m_server.url(u"/seo/seo.asp?popup"_s));
    QVERIFY(waitForQuery("popup"));
    QCOMPARE(passOf("popup"), QByteArray());
    m_engine->setRunWalk({});
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/seo/seo.asp?after"_s));
    QCOMPARE(passOf("after"), QByteArray());
}

void WalkChannelTest::channelIsTheProgramWorldsAlone()
{
    m_engine->setRunWalk(run());
    // The program's world of every frame says whether it has the channel,
    // and posts to the top page as the frame observer does.
    QWebEngineScript probe;
    probe.setName(u"probe"_s);
    probe.setWorldId(QWebEngineScript::ApplicationWorld);
    probe.setInjectionPoint(QWebEngineScript::DocumentReady);
    probe.setRunsOnSubFrames(true);
    probe.setSourceCode(u"document.documentElement.dataset.channel = String(typeof qt === "
                        "'object' && !!qt.webChannelTransport);"
                        "if (window !== top) parent.postMessage({from: 'program'}, '*');"_s);
    pane()->page()->scripts().insert(probe);
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/worlds"_s));
    QWebEnginePage *page = pane()->page();
    // A message from a frame's program world reaches the page's own listeners
    // too: the walk page runs no script of its own.
    QTRY_COMPARE(evaluate(page, u"window.got.join()"_s).toString(), u"program"_s);
    // The page's world has no transport and no client; the program's world
    // of the top frame has both.
    QCOMPARE(evaluate(page, u"typeof qt + ' ' + typeof QWebChannel"_s).toString(),
        u"undefined undefined"_s);
    QCOMPARE(evaluate(page, u"document.documentElement.dataset.channel"_s).toString(), u"true"_s);
    // A frame's program world has none: the frame observer posts to the top page.
    QCOMPARE(evaluate(page, u"frames[0].document.documentElement.dataset.channel"_s).toString(),
        u"false"_s);

    // What the program's world sends over it reaches the program as sent.
    QSignalSpy messages(m_engine.get(), &browser::Engine::walkMessage);
    evaluateInProgramWorld(page,
        u"new QWebChannel(qt.webChannelTransport, (c) => c.objects.walk.send("
        "{secret: 's', page: 2, seen: {links: [{href: 'http://a.test/'}]}})); 0"_s);
    QTRY_COMPARE(messages.size(), 1);
    const QJsonObject message = messages.front().front().toJsonObject();
    QCOMPARE(message.value(u"page"_s).toInt(), 2);
    QCOMPARE(message.value(u"seen"_s).toObject().value(u"links"_s).toArray().size(), 1);
}

int main(int argc, char **argv)
{
    return runEngineTest<WalkChannelTest>(argc, argv);
}

#include "walk_channel_test.moc"
