// The browser pane against a local server: what reaches the server for an
// address, navigation order, text size, focus, status text, offline mode and
// local files.
#include "support/browser_test_window.h"
#include "support/engine_test_main.h"
#include "support/local_http_server.h"
#include "support/pane_test.h"
#include "support/standin_network.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnel;
using namespace Qt::StringLiterals;
using namespace tarnel::testing;

// Cases for one pane, each building its routes on the shared m_server and then writing addresses
// to pane(). Most wait through loadAndWait(): its return value says that the load ended, and the
// optional flag says whether it succeeded, so a refused load can still be waited for. The results
// are then read from two sides: the pane's own properties, and the server's log of what arrived.
class BrowserPaneTest final : public PaneTest {
    Q_OBJECT
public:
    using PaneTest::PaneTest;

private Q_SLOTS:
    // Qt Test runs no case after a failure here, so a server that could not listen shows up once
    // and not as a timeout in case after case.
    void initTestCase() { QVERIFY(m_server.isListening()); }

    void addressReachesTheServerAsWritten_data();
    void addressReachesTheServerAsWritten();
    void sameAddressTwiceLoadsTwice();
    void writeDuringALoadReplacesIt();
    void writeWinsOverAPageThatNavigatesItself();
    void addressReadsTheEndOfARedirect();
    void standInHostsReachTheLocalServerOnly();
    void fontSizeIsClampedAndZoomsThePage_data();
    void fontSizeIsClampedAndZoomsThePage();
    void keyboardFocusStaysWithTheUser();
    void statusTextFollowsTheHoveredLink();
    void offlineSendsNothing();
    void localFilesStayOutOfReach();
    void logSpeaksOnlyWhenTurnedOn_data();
    void logSpeaksOnlyWhenTurnedOn();

private:
};

// The columns pair the text written with the exact bytes of the request target. A row sets
// readsBack to false where the case makes no claim about what address() returns.
void BrowserPaneTest::addressReachesTheServerAsWritten_data()
{
    QTest::addColumn<QString>("written"); // after the origin
    QTest::addColumn<QByteArray>("target"); // the request target that must arrive
    QTest::addColumn<bool>("readsBack"); // address() gives the text back

    // The space becomes %20, while the slash inside the query stays a slash: a b/ arrives as
    // a%20b/.
    QTest::newRow("space in the query") << u"/seo/seo.asp?url=a b/&page=52"_s
                                        << QByteArray("/seo/seo.asp?url=a%20b/&page=52") << true;
    // Three characters of three UTF-8 bytes each arrive as nine escapes, so the query must be
    // encoded as UTF-8 and not in a local code page.
    QTest::newRow("Chinese domain")
        << u"/seo/seo.asp?url=中文网.com/&page=1"_s
        << QByteArray("/seo/seo.asp?url=%E4%B8%AD%E6%96%87%E7%BD%91.com/&page=1") << true;
    // Both spaces at the end must arrive, as %20%20. Trimming the text before the load would fail
    // this row.
    QTest::newRow("trailing spaces kept")
        << u"/seo/seo.asp?url=a.com/  "_s << QByteArray("/seo/seo.asp?url=a.com/%20%20") << true;
    QTest::newRow("space in the path")
        << u"/a b/seo.asp?x"_s << QByteArray("/a%20b/seo.asp?x") << true;
    // The existing %20 must not turn into %2520, while the percent at the end, which starts no
    // escape, must become %25.
    QTest::newRow("escapes kept, stray percent escaped")
        << u"/seo/seo.asp?url=a%20b&rate=100%"_s << QByteArray("/seo/seo.asp?url=a%20b&rate=100%25")
        << false;
}

void BrowserPaneTest::addressReachesTheServerAsWritten()
{
    QFETCH(QString, written);
    QFETCH(QByteArray, target);
    QFETCH(bool, readsBack);

    const QString address = m_server.origin() + written;
    bool ok = false;
    QVERIFY(loadAndWait(pane(), address, &ok));
    QVERIFY(!m_server.requests().isEmpty());
    // The whole request line is compared, so a change to the method or the escaping fails here.
    // Only the first request counts; whatever the page asks for afterwards does not matter.
    QCOMPARE(m_server.requests().constFirst().requestLine, "GET " + target + " HTTP/1.1");
    if (readsBack)
        QCOMPARE(pane()->address(), address);
}

// An address equal to the one already shown must still make a new request. The check needs three
// witnesses: the server's count, the view's count of started loads and the title of the second
// answer.
void BrowserPaneTest::sameAddressTwiceLoadsTwice()
{
    int served = 0;
    // The title carries the number of the answer, so "query 2" can only come from a second
    // request; a page repeated from a cache would still say "query 1".
    m_server.route("/seo/seo.asp", [&](const RecordedRequest &) {
        ++served;
        return HttpResponse::titled("query " + QByteArray::number(served));
    });
    const QString address = m_server.origin() + u"/seo/seo.asp?url=a.com/&page=7"_s;
    // Set up before the first write, so that both loads are counted and a third, unasked for,
    // would be noticed too.
    QSignalSpy started(pane(), &QWebEngineView::loadStarted);

    QVERIFY(loadAndWait(pane(), address));
    QCOMPARE(pane()->caption(), u"query 1"_s);
    QVERIFY(loadAndWait(pane(), address));

    QCOMPARE(m_server.countFor("/seo/seo.asp"), 2);
    QCOMPARE(started.size(), 2);
    QCOMPARE(pane()->caption(), u"query 2"_s);
}

// A load the server holds open is replaced by a second write, and the first must neither win later
// nor change the order in which the requests went out.
void BrowserPaneTest::writeDuringALoadReplacesIt()
{
    m_server.route("/slow", HttpResponse::hanging());
    m_server.route("/fast", HttpResponse::titled("fast"));

    pane()->setAddress(m_server.origin() + u"/slow"_s);
    // Without this wait the second write could come before the first request had left, and the
    // case would no longer test a load in flight.
    QVERIFY(m_server.waitForRequest("/slow"));
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/fast"_s));
    QCOMPARE(pane()->address(), m_server.origin() + u"/fast"_s);
    QCOMPARE(pane()->caption(), u"fast"_s);

    // The abandoned load must not come back once its answer arrives.
    m_server.releaseHanging();
    // The released answer gets time to reach the pane; comparing at once would pass even if it
    // were about to replace the page.
    QTest::qWait(300);
    QCOMPARE(pane()->address(), m_server.origin() + u"/fast"_s);

    // And the order of requests is the order of writes.
    const QList<RecordedRequest> requests = m_server.requests();
    QCOMPARE(requests.at(0).path, "/slow");
    QCOMPARE(requests.at(1).path, "/fast");
}

// A query page that sends the whole pane on by script a moment after each
// load, across hosts, with some time on the way for each step, as a walk
// does: the address written (the maker's page at the end of a run) is where
// the pane ends, wherever the walk was when it came: a step in flight, just
// committed, or just asked for.
void BrowserPaneTest::writeWinsOverAPageThatNavigatesItself()
{
    // Step n sends the pane to step n + 1 on host q(n % 4 + 1): step 1 goes to q2, step 3 to q4,
    // and step 4 back to q1. Neighbouring steps are thus on different hosts, and each move is a
    // navigation across sites.
    m_server.route("/step", [](const RecordedRequest &request) {
        const int step = request.query.toInt();
        HttpResponse page = HttpResponse::titled("step " + QByteArray::number(step),
            "<script>addEventListener('load', () => setTimeout(() => { location.href = "
            "'http://q"
                + QByteArray::number(step % 4 + 1) + ".tarnel.test/step?"
                + QByteArray::number(step + 1) + "'; }, 2));</script>");
        // The delay runs through three values: 10 ms for step 1, 15 ms for step 2, 5 ms for step
        // 3, then 10 ms again. The varying delay keeps the steps from falling into one fixed
        // rhythm with the writes below.
        page.delayMs = 5 + step % 3 * 5;
        return page;
    });
    m_server.route("/maker", HttpResponse::titled("maker"));
    const QString maker = u"http://maker.tarnel.test/maker"_s;
    QStringList wrong;
    // The wait grows by 3 ms a round, from 100 ms to 127 ms, to move the write to another moment
    // of the walk. One round alone could meet a harmless moment and prove little.
    for (int round = 0; round < 10; ++round) {
        pane()->setAddress(u"http://q1.tarnel.test/step?1"_s);
        QTest::qWait(100 + round * 3);
        pane()->setAddress(maker);
        const bool arrived
            = QTest::qWaitFor([&] { return pane()->caption() == u"maker"_s; }, 10000);
        // A step still on its way would have landed by now.
        QTest::qWait(200);
        // The page itself is asked where it is, because the pane's address could name the maker's
        // page while a step was on show.
        const QString shown = evaluate(pane()->page(), u"location.href"_s).toString();
        // A bad round is noted and the rest still run, so the failure message shows which moments
        // of the walk go wrong.
        if (!arrived || shown != maker)
            wrong << u"round %1: %2 (%3)"_s.arg(round).arg(shown, pane()->caption());
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

// After a redirect address() must give the final place, including its own query, and not the text
// that was written.
void BrowserPaneTest::addressReadsTheEndOfARedirect()
{
    m_server.route("/go", HttpResponse::redirect("/landed?step=2"));
    m_server.route("/landed", HttpResponse::titled("landed"));

    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/go?step=1"_s));
    QCOMPARE(pane()->address(), m_server.origin() + u"/landed?step=2"_s);
    QCOMPARE(pane()->caption(), u"landed"_s);
}

// Test host names lead to the local server under their own name, and other names lead nowhere, so
// a case cannot reach a real site by mistake.
void BrowserPaneTest::standInHostsReachTheLocalServerOnly()
{
    m_server.route("/seo/seo.asp", HttpResponse::titled("stand-in"));

    bool ok = false;
    QVERIFY(loadAndWait(pane(), u"http://batch.tarnel.test/seo/seo.asp?url=a.com/&page=1"_s, &ok));
    QVERIFY(ok);
    const auto request = m_server.waitForRequest("/seo/seo.asp");
    QVERIFY(request);
    QCOMPARE(request->requestLine, "GET /seo/seo.asp?url=a.com/&page=1 HTTP/1.1");
    // The name must survive in the Host header although the connection went to the local server; a
    // rewritten address would show another host here.
    QCOMPARE(request->header("Host"), "batch.tarnel.test");

    // Any other name resolves nowhere: an error page, and nothing sent.
    m_server.clearLog();
    // The failed load still ends, so loadAndWait() returns true and only the flag turns false.
    QVERIFY(loadAndWait(pane(), u"http://www.example.com/seo.asp"_s, &ok));
    QVERIFY(!ok);
    // Connections are counted rather than requests, which also catches one that was opened but
    // carried nothing.
    QCOMPARE(m_server.connectionCount(), 0);
}

// The steps run from 0 to 4. A value outside is stored as the nearest end, so 7 becomes 4 with
// zoom 1.5 and -1 becomes 0 with zoom 0.67.
void BrowserPaneTest::fontSizeIsClampedAndZoomsThePage_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("stored");
    QTest::addColumn<double>("zoom");

    QTest::newRow("above the largest") << 7 << 4 << 1.5;
    QTest::newRow("below the smallest") << -1 << 0 << 0.67;
    QTest::newRow("larger") << 3 << 3 << 1.25;
    QTest::newRow("normal") << 2 << 2 << 1.0;
}

void BrowserPaneTest::fontSizeIsClampedAndZoomsThePage()
{
    QFETCH(int, written);
    QFETCH(int, stored);
    QFETCH(double, zoom);
    m_server.route("/page", HttpResponse::titled("page"));

    // A fresh pane starts at step 2, so the "normal" row writes the value already there and must
    // leave the zoom at 1.0.
    QCOMPARE(pane()->fontSize(), 2);
    pane()->setFontSize(written);
    QCOMPARE(pane()->fontSize(), stored);
    QCOMPARE(pane()->property("fontSize").toInt(), stored);

    // The step holds for the pages loaded after it, on any site.
    const auto pageZoom
        = [&] { return evaluate(pane()->page(), u"window.devicePixelRatio"_s).toDouble(); };
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/page"_s));
    QVERIFY2(qAbs(pageZoom() - zoom) < 0.001, qPrintable(QString::number(pageZoom())));
    // The same server under another host name. Chromium keeps zoom by host, so a step applied to
    // the first host alone would show up here as a ratio of 1.
    QVERIFY(loadAndWait(pane(), u"http://localhost:%1/page"_s.arg(m_server.port())));
    QVERIFY2(qAbs(pageZoom() - zoom) < 0.001, qPrintable(QString::number(pageZoom())));
}

// The page has a field with autofocus, which asks for the keyboard as soon as it loads. The edit
// box must have the focus beforehand, or keeping it would mean nothing.
void BrowserPaneTest::keyboardFocusStaysWithTheUser()
{
    m_server.route("/page", HttpResponse::titled("page", "<input autofocus>"));
    QLineEdit *edit = m_window->edit;
    QVERIFY(edit->hasFocus());

    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/page"_s));
    // A page may ask for focus shortly after its load has ended, so the check waits a little.
    QTest::qWait(200);
    QVERIFY2(edit->hasFocus(), "a navigation took the keyboard from the edit box");

    // Neither the pane nor the engine's widget inside it takes the focus.
    QCOMPARE(pane()->focusPolicy(), Qt::NoFocus);
    // The focus proxy is the engine's inner widget and may not exist yet, hence the retry before
    // its policy is read.
    QTRY_VERIFY(pane()->focusProxy() != nullptr);
    QCOMPARE(pane()->focusProxy()->focusPolicy(), Qt::NoFocus);
    // Tab leaves the edit box along the window's focus chain, which must pass over both the pane
    // and its children.
    QTest::keyClick(edit, Qt::Key_Tab);
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused != pane() && !pane()->isAncestorOf(focused));
}

// The two links are blocks 50 px high with no margin around them, so in a pane of 200 by 100 the
// points at y = 25 and y = 75 are the middles of the first and the second.
void BrowserPaneTest::statusTextFollowsTheHoveredLink()
{
    m_server.route("/links", HttpResponse::titled("links", R"(<style>body { margin: 0 }</style>
        <a href="/target?x=1" style="display:block; height:50px">first</a>
        <a href="/other" style="display:block; height:50px">second</a>)"));
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/links"_s));
    QCOMPARE(pane()->statusText(), QString());

    // Only a pane with room can be hovered; the window's is 0x0.
    pane()->setGeometry(0, 0, 200, 100);
    QTRY_VERIFY(pane()->focusProxy() && pane()->focusProxy()->isVisible());
    // A move that comes before the page has its new size is lost; move again.
    const QString first = m_server.origin() + u"/target?x=1"_s;
    // The move is repeated at each poll, for up to five seconds, until the status text names the
    // first link in full, with its query.
    QVERIFY(QTest::qWaitFor(
        [&] {
            QTest::mouseMove(pane()->focusProxy(), QPoint(20, 25));
            return pane()->statusText() == first;
        },
        5000));
    QCOMPARE(pane()->property("statusText").toString(), pane()->statusText());
    QTest::mouseMove(pane()->focusProxy(), QPoint(20, 75));
    QTRY_COMPARE(pane()->statusText(), m_server.origin() + u"/other"_s);
}

// The page is loaded while still online, since it has to be there to send anything. Then its
// script, and after that the pane itself, try to reach the server.
void BrowserPaneTest::offlineSendsNothing()
{
    // Every kind of request a page can make on its own.
    m_server.route("/busy", HttpResponse::titled("busy", R"js(<script>
        function everything() {
            fetch('/from-fetch').catch(() => {});
            new Image().src = '/from-image';
            navigator.sendBeacon('/from-beacon', 'x');
            try { new WebSocket('ws://127.0.0.1:' + location.port + '/from-socket'); } catch (e) {}
            new Worker(URL.createObjectURL(new Blob(["fetch('" + location.origin + "/from-worker')"])));
            const frame = document.createElement('iframe');
            frame.src = '/from-frame';
            document.body.appendChild(frame);
            return true;
        }</script>)js"));
    m_server.route("/page", HttpResponse::titled("page"));
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/busy"_s));

    pane()->setOffline(true);
    QVERIFY(pane()->offline());
    // The online load of the page is in the log as well; without clearing it the final count could
    // not be zero.
    m_server.clearLog();
    // The true at the end of the script's function shows that it ran through; had it thrown
    // halfway, the remaining kinds of request would go untested.
    QCOMPARE(evaluate(pane()->page(), u"everything()"_s).toBool(), true);
    bool ok = true;
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/page?while-offline"_s, &ok));
    QVERIFY(!ok);
    // The worker and the frame start on their own time, so a request that slipped through needs a
    // moment to arrive.
    QTest::qWait(500);
    QCOMPARE(m_server.requests().size(), 0);

    // Back online, the same pane loads again.
    pane()->setOffline(false);
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/page?online"_s, &ok));
    QVERIFY(ok);
    QCOMPARE(pane()->caption(), u"page"_s);
}

// A page must not read a file from disk, whether the page came from the server or from the same
// folder as that file. A successful read would give "secret"; a rejected fetch gives "refused".
void BrowserPaneTest::localFilesStayOutOfReach()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile secret(folder.filePath(u"secret.txt"_s));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    const QString secretUrl = QUrl::fromLocalFile(secret.fileName()).toString();

    const QByteArray reader = "<script>function readSecret(address) {"
                              "  return fetch(address).then(r => r.text(), () => 'refused'); }"
                              "</script>";
    m_server.route("/remote", HttpResponse::titled("remote", reader));
    QFile local(folder.filePath(u"local.html"_s));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write("<title>local</title>" + reader);
    // Closing writes the buffered text out, so the engine finds the complete page when it opens
    // the file.
    local.close();

    const QString read = u"readSecret('%1')"_s.arg(secretUrl);
    QVERIFY(loadAndWait(pane(), m_server.origin() + u"/remote"_s));
    QCOMPARE(settle(pane()->page(), read), u"refused"_s);

    QVERIFY(loadAndWait(pane(), QUrl::fromLocalFile(local.fileName()).toString()));
    // Opening a local page is itself allowed. The title proves that the page arrived, so the
    // refusal below concerns its fetch and not a failed load.
    QCOMPARE(pane()->caption(), u"local"_s);
    QCOMPARE(settle(pane()->page(), read), u"refused"_s);
}

namespace {

// Global because a Qt message handler is a plain function and can carry no object. The case clears
// it before it installs the handler.
QStringList browserLogLines;

// Keeps the debug lines of the pane's category and drops everything else, so unrelated messages
// cannot make a quiet pane look talkative.
void collectBrowserLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg && qstrcmp(context.category, "tarnel.browser") == 0)
        browserLogLines.append(text);
}

} // namespace

void BrowserPaneTest::logSpeaksOnlyWhenTurnedOn_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("speaks");
    QTest::newRow("on") << u"tarnel.browser.debug=true"_s << true;
    QTest::newRow("off") << u"tarnel.browser.debug=false"_s << false;
    QTest::newRow("as by default") << QString() << false;
}

// The pane's log, as a user turns it on with QT_LOGGING_RULES: lines for a
// load and a refused pop-up while on, not one while off.
void BrowserPaneTest::logSpeaksOnlyWhenTurnedOn()
{
    QFETCH(QString, rules);
    QFETCH(bool, speaks);
    m_server.route("/page", HttpResponse::titled("page"));
    QLoggingCategory::setFilterRules(rules);
    browserLogLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectBrowserLog);
    pane()->setSilent(true);
    const bool loaded = loadAndWait(pane(), m_server.origin() + u"/page?log"_s);
    // The trailing true gives evaluate() a value to return once the alert is over.
    evaluate(pane()->page(), u"alert('refused'); true"_s);
    // The handler and the rules are put back before the first check, because a failing QVERIFY
    // returns from the function and would leave both in force for later cases. That is also why
    // the load's result is kept in a variable and checked afterwards.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(loaded);
    if (!speaks) {
        QVERIFY2(browserLogLines.isEmpty(), qPrintable(browserLogLines.join(u'\n')));
        return;
    }
    const QString all = browserLogLines.join(u'\n');
    QVERIFY2(all.contains(u"load started"_s), qPrintable(all));
    QVERIFY2(all.contains(u"load finished"_s), qPrintable(all));
    QVERIFY2(all.contains(u"refused"_s), qPrintable(all));
}

int main(int argc, char **argv)
{
    return runEngineTest<BrowserPaneTest>(argc, argv);
}

#include "browser_pane_test.moc"
