// A run lasts up to 26 minutes with nobody looking at the window. The page
// must keep its pace while the window is minimised or hidden: Chromium would
// otherwise align its timers to one a second at once (and to one a minute
// after five minutes).
#include "support/browser_test_window.h"
#include "support/engine_test_main.h"
#include "support/local_http_server.h"
#include "support/standin_network.h"

#include <QTest>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

class BrowserBackgroundTest final : public QObject {
    Q_OBJECT
public:
    explicit BrowserBackgroundTest(LocalHttpServer &server)
        : m_server(server)
    {
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Beats every 200 ms, each saying whether the page thinks it is seen.
        m_server.route("/beating", HttpResponse::html(R"(<!doctype html><title>beating</title>
            <script>
            let beat = 0;
            setInterval(() => {
                ++beat;
                fetch('/beat?n=' + beat + '&state=' + document.visibilityState);
            }, 200);
            </script>)"));
        m_server.route("/beat", HttpResponse::text("ok"));
        m_engine = std::make_unique<browser::Engine>();
    }
    void cleanupTestCase() { m_engine.reset(); }

    void pageKeepsItsPaceUnseen_data();
    void pageKeepsItsPaceUnseen();

private:
    LocalHttpServer &m_server;
    std::unique_ptr<browser::Engine> m_engine;
};

void BrowserBackgroundTest::pageKeepsItsPaceUnseen_data()
{
    QTest::addColumn<bool>("minimise"); // or hide
    QTest::newRow("window minimised") << true;
    QTest::newRow("window hidden") << false;
}

void BrowserBackgroundTest::pageKeepsItsPaceUnseen()
{
    QFETCH(bool, minimise);
    PaneWindow window(*m_engine);
    m_server.clearLog();
    QVERIFY(loadAndWait(window.pane, m_server.origin() + u"/beating"_s));
    QVERIFY(m_server.waitForRequest("/beat", 3));

    if (minimise) {
        window.window->showMinimized();
        QTRY_VERIFY(window.window->isMinimized());
    } else {
        window.window->hide();
    }
    // The page must really be unseen, or this test proves nothing.
    QTRY_COMPARE(
        evaluate(window.pane->page(), u"document.visibilityState"_s).toString(), u"hidden"_s);

    m_server.clearLog();
    QTest::qWait(5000);
    const QList<RecordedRequest> beats = m_server.requestsFor("/beat");

    QVERIFY2(beats.size() >= 20, qPrintable(u"%1 beats in 5 s"_s.arg(beats.size())));
    qint64 longestGap = 0;
    for (qsizetype i = 1; i < beats.size(); ++i)
        longestGap = qMax(longestGap, beats.at(i).receivedMs - beats.at(i - 1).receivedMs);
    QVERIFY2(longestGap <= 600, qPrintable(u"a gap of %1 ms between beats"_s.arg(longestGap)));
    for (const RecordedRequest &beat : beats)
        QVERIFY2(beat.query.endsWith("state=hidden"), beat.requestLine.constData());
}

int main(int argc, char **argv)
{
    return runEngineTest<BrowserBackgroundTest>(argc, argv);
}

#include "browser_background_test.moc"
