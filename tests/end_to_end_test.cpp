// The whole program in one process: the real window, the standard handlers
// and the real engine, against a stand-in batch-query service on 127.0.0.1.
// The stand-in's page walks itself through query pages by script, as the
// service does; the test writes short periods to the window's timer so that
// no run waits out real seconds.
#include "support/engine_test_main.h"
#include "support/program_test.h"
#include "support/standin_batch_page.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace tarnel;
using namespace tarnel::testing;
using namespace tarnel::ui::names;
using namespace Qt::StringLiterals;
using tarnel::ui::Property;

namespace {

// Plays the user against a running program: texts go into the boxes, clickStart presses the
// button, and the results are read from the window's properties and from the requests m_server has
// logged. One engine and one program serve all the cases, so init brings the window back to idle
// and clears the log before each. Cases that need ticks replace the timer's period after the
// start, because starting a run sets the period from the typed speed.
const QByteArray batchPage = standInBatchPage();

} // namespace

class EndToEndTest final : public ProgramTest {
    Q_OBJECT
public:
    // The server is made outside and only referred to here, so it has to outlive the test object.
    explicit EndToEndTest(LocalHttpServer &server)
        : ProgramTest(server)
    {
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The routes are in place before the program starts, so its first page load already finds
        // an answer.
        m_server.route("/seo/seo.asp", HttpResponse::html(batchPage));
        m_server.route("/query", HttpResponse::html("<title>query</title>"));
        m_server.route("/", HttpResponse::html("<title>maker</title>"));
        m_engine = std::make_unique<browser::Engine>();
        QVERIFY(startProgram());
    }

    void init()
    {
        // Every case starts idle, from 开始, with the pane's walk over.
        if (text(runButton, Property::caption) == gbk("取消"))
            clickStart();
        // Leaving the service page ends its script, which would otherwise go on asking for query
        // pages.
        m_frame->write(pane, Property::address, ui::Text("about:blank"));
        // Requests already under way get time to arrive before the log is cleared; later they
        // would count towards the next case.
        QTest::qWait(300);
        m_server.clearLog();
    }

    void cleanupTestCase()
    {
        // The frame goes before the engine, because the window's pane works on that engine.
        m_frame.reset();
        m_engine.reset();
    }

    void serviceReceivesTheTypedTexts_data();
    void serviceReceivesTheTypedTexts();
    void pageWalksOnWhileTheWindowCounts();
    void cancelStopsTheHiddenWork();
    void completionSendsThePaneToTheMakersPage();

private:
    // Sets the boxes through their properties, with texts in GBK. The case that checks the request
    // line goes through the line edits instead.
    void type(const ui::Text &domain, const ui::Text &speed)
    {
        m_frame->write(domainBox, Property::content, domain);
        m_frame->write(speedBox, Property::content, speed);
    }
};

void EndToEndTest::serviceReceivesTheTypedTexts_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QByteArray>("requestLine");
    QTest::addColumn<QString>("shown"); // in the domain box once the run has started

    // The query argument starts right after "url=", so each row spells out the whole rest of the
    // request, including the order of the parameters.
    auto row = [](const char *name, const QString &domain, const QString &speed,
                   const QByteArray &query, const QString &shown) {
        QTest::newRow(name) << domain << speed << "GET /seo/seo.asp?url=" + query + " HTTP/1.1"
                            << shown;
    };
    row("default", u"maker.tarnel.test"_s, u"15"_s, "maker.tarnel.test/&page=52&auto=yes&ttime=15",
        u"maker.tarnel.test"_s);
    // The box is rewritten with the trimmed host, so what it shows is what was sent.
    row("pasted address", u" https://www.a.test/ "_s, u"15"_s,
        "www.a.test/&page=52&auto=yes&ttime=15", u"www.a.test"_s);
    // The blank is not trimmed from a speed: " 20" becomes %20 followed by 20, which reads %2020.
    row("blank before the speed", u"a.test"_s, u" 20"_s, "a.test/&page=52&auto=yes&ttime=%2020",
        u"a.test"_s);
    row("fractional speed", u"a.test"_s, u"20.5"_s, "a.test/&page=52&auto=yes&ttime=20.5",
        u"a.test"_s);
    // Full-width digits are not turned into ASCII. They go out as the UTF-8 bytes of each
    // character, percent-encoded: three bytes for ２ and three for ０.
    row("full-width speed", u"a.test"_s, u"２０"_s,
        "a.test/&page=52&auto=yes&ttime=%EF%BC%92%EF%BC%90", u"a.test"_s);
    // Sent in its ASCII form, shown as typed.
    row("chinese domain", u"中文.test"_s, u"30"_s, "xn--fiq228c.test/&page=52&auto=yes&ttime=30",
        u"中文.test"_s);
    // Unlike the speed, a full-width domain is mapped to plain letters and dots for the request,
    // while the box keeps what was typed.
    row("full-width domain", u"ａ．ｔｅｓｔ"_s, u"15"_s, "a.test/&page=52&auto=yes&ttime=15",
        u"ａ．ｔｅｓｔ"_s);
    // Nothing typed can end its parameter or add one.
    row("parameter in the speed", u"a.test"_s, u"15&page=1"_s,
        "a.test/&page=52&auto=yes&ttime=15%26page=1", u"a.test"_s);
    // A bare plus in a query is commonly read as a blank, so it has to be encoded.
    row("plus sign", u"a.test"_s, u"+20"_s, "a.test/&page=52&auto=yes&ttime=%2B20", u"a.test"_s);
    const QString label(63, u'x');
    // Three labels of 63, three dots and 61 characters make 253, the most a host name may have.
    const QString longDomain = label + u'.' + label + u'.' + label + u'.' + QString(61, u'x');
    row("longest domain", longDomain, u"15"_s,
        longDomain.toLatin1() + "/&page=52&auto=yes&ttime=15", longDomain);
}

void EndToEndTest::serviceReceivesTheTypedTexts()
{
    QFETCH(QString, domain);
    QFETCH(QString, speed);
    QFETCH(QByteArray, requestLine);
    QFETCH(QString, shown);

    // Typed as an input method commits text: into the boxes themselves.
    auto *domainEdit = qobject_cast<QLineEdit *>(widgetOf(domainBox));
    auto *speedEdit = qobject_cast<QLineEdit *>(widgetOf(speedBox));
    domainEdit->setText(domain);
    speedEdit->setText(speed);
    clickStart();
    // The caption has changed by the time the click returns; nothing is waited for.
    QCOMPARE(text(runButton, Property::caption), gbk("取消"));
    const auto request = m_server.waitForRequest("/seo/seo.asp");
    QVERIFY(request);
    // Compares the entire line, so a missing, added or reordered parameter fails.
    QCOMPARE(request->requestLine, requestLine);
    // The request reaches the local server but still carries the service's own host name.
    QCOMPARE(request->header("Host"), QByteArray("batch.tarnel.test"));
    QCOMPARE(domainEdit->text(), shown);
    QCOMPARE(speedEdit->text(), speed);
}

void EndToEndTest::pageWalksOnWhileTheWindowCounts()
{
    type(gbk("maker.tarnel.test"), "15");
    clickStart();
    // The speed is typed in seconds and the timer counts milliseconds: 15 gives 15000.
    QCOMPARE(m_frame->readInteger(runTimer, Property::period), 15000);
    m_frame->write(runTimer, Property::period, 250);

    QTRY_COMPARE_WITH_TIMEOUT(text(progressText, Property::caption), gbk("4/52"), 5000);
    // Remembers how far the page had walked at 4/52, so that growth by 8/52 shows both moving
    // during the same time.
    const auto walkedAtFour = m_server.countFor("/query");
    QTRY_COMPARE_WITH_TIMEOUT(text(progressText, Property::caption), gbk("8/52"), 5000);
    QVERIFY(m_server.countFor("/query") > walkedAtFour);
    QCOMPARE(m_frame->readInteger(progressBar, Property::position), 8);
    // The service page was loaded once: ticks move the count and do not reload it.
    QCOMPARE(m_server.countFor("/seo/seo.asp"), 1);
}

void EndToEndTest::cancelStopsTheHiddenWork()
{
    type(gbk("maker.tarnel.test"), "15");
    clickStart();
    // Waits for the second query page, so that the walk is known to be going when it is cancelled.
    QVERIFY(m_server.waitForRequest("/query", 2));
    clickStart(); // the button reads 取消 now

    QCOMPARE(text(runButton, Property::caption), gbk("开始"));
    QCOMPARE(text(progressText, Property::caption), gbk("0/52"));
    QCOMPARE(m_frame->readInteger(progressBar, Property::position), 0);
    // A period of 0 means that the timer is stopped.
    QCOMPARE(m_frame->readInteger(runTimer, Property::period), 0);
    QVERIFY(!m_frame->readBoolean(domainBox, Property::disabled));
    // The pane has left the service page: not one more query page, in the
    // time the walk would have asked for ten.
    QTRY_COMPARE(text(pane, Property::address), ui::Text("about:blank"));
    // Counted only after the pane has reached the blank page, as a request could still go out
    // until then.
    const auto walkedAtCancel = m_server.countFor("/query");
    QTest::qWait(1000);
    QCOMPARE(m_server.countFor("/query"), walkedAtCancel);
    // A cancelled run does not open the maker's page; only completion does.
    QCOMPARE(m_server.countFor("/"), 0);
}

void EndToEndTest::completionSendsThePaneToTheMakersPage()
{
    // The second round starts from the caption 完成 instead of 开始 and has to begin again at 1/52.
    for (int run = 0; run < 2; ++run) {
        type(gbk("maker.tarnel.test"), "15");
        clickStart();
        QCOMPARE(text(progressText, Property::caption), gbk("1/52"));
        // From 1/52 it takes 51 ticks to the end, about half a second at this period.
        m_frame->write(runTimer, Property::period, 10);

        QTRY_COMPARE_WITH_TIMEOUT(text(runButton, Property::caption), gbk("完成"), 10000);
        QCOMPARE(text(progressText, Property::caption), gbk("52/52"));
        // On completion the bar goes back to 0, while the text beside it stays at 52/52.
        QCOMPARE(m_frame->readInteger(progressBar, Property::position), 0);
        QCOMPARE(m_frame->readInteger(runTimer, Property::period), 0);
        QVERIFY(!m_frame->readBoolean(speedBox, Property::disabled));
        // The log is not cleared between the rounds, so the second one waits for the second
        // request.
        const auto maker = m_server.waitForRequest("/", run + 1);
        QVERIFY(maker);
        QCOMPARE(maker->header("Host"), QByteArray("maker.tarnel.test"));
        QTRY_COMPARE(text(pane, Property::address), ui::Text("http://maker.tarnel.test/"));
        // No tick after completion.
        QTest::qWait(100);
        QCOMPARE(text(progressText, Property::caption), gbk("52/52"));
    }
    QCOMPARE(m_server.countFor("/seo/seo.asp"), 2);
}

// The test object needs the server in its constructor, which QTEST_MAIN could not supply.
int main(int argc, char **argv)
{
    return runEngineTest<EndToEndTest>(argc, argv);
}

#include "end_to_end_test.moc"
