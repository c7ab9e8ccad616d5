// New windows a page asks for open as pop-ups of the same engine, while the
// pane keeps its page; the engine cleans them up when it goes.
#include "browser_test_window.h"
#include "engine_test_main.h"
#include "local_http_server.h"
#include "standin_network.h"

#include <QTest>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

// Collects warnings while it lives, passing every message on.
class WarningCollector final {
public:
    WarningCollector()
        : m_previous(qInstallMessageHandler(&WarningCollector::handle))
    {
        s_current = this;
    }
    ~WarningCollector()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    const QStringList &warnings() const { return m_warnings; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_current && type >= QtWarningMsg)
            s_current->m_warnings.append(text);
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, text);
    }

    static inline WarningCollector *s_current = nullptr;
    QtMessageHandler m_previous;
    QStringList m_warnings;
};

} // namespace

class BrowserPopupTest final : public QObject {
    Q_OBJECT
public:
    explicit BrowserPopupTest(LocalHttpServer &server)
        : m_server(server)
    {
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.route("/opener",
            HttpResponse::titled("opener",
                "<a id=\"blank\" href=\"/popup?link\" "
                "target=\"_blank\">open</a>"));
        m_server.route("/popup", HttpResponse::titled("弹出窗口"));
        m_server.route("/second", HttpResponse::titled("second"));
    }
    void init() { m_server.clearLog(); }

    void newWindowOpensAPopup_data();
    void newWindowOpensAPopup();
    void engineClosesPopupsAndReleasesPages_data();
    void engineClosesPopupsAndReleasesPages();

private:
    LocalHttpServer &m_server;
};

void BrowserPopupTest::newWindowOpensAPopup_data()
{
    QTest::addColumn<QString>("opening");
    QTest::newRow("window.open") << u"window.open('/popup?script'); true"_s;
    QTest::newRow("link with target _blank") << u"document.getElementById('blank').click(); true"_s;
}

void BrowserPopupTest::newWindowOpensAPopup()
{
    QFETCH(QString, opening);
    browser::Engine engine;
    PaneWindow window(engine);
    const QString opener = m_server.origin() + u"/opener"_s;
    QVERIFY(loadAndWait(window.pane, opener));

    QSignalSpy opened(&engine, &browser::Engine::popupOpened);
    QVERIFY(evaluate(window.pane->page(), opening).toBool());
    QTRY_COMPARE(opened.size(), 1);
    QPointer<QWidget> popup = opened.takeFirst().at(0).value<QWidget *>();
    QVERIFY(popup);

    QVERIFY(m_server.waitForRequest("/popup"));
    QVERIFY(popup->isWindow());
    QVERIFY(!popup->parentWidget());
    QTRY_VERIFY(popup->isVisible());
    QTRY_COMPARE(popup->windowTitle(), u"弹出窗口"_s);
    QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!popup->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(popup->minimumSize() != popup->maximumSize());
    QCOMPARE(engine.popups(), QList<QWidget *>{popup.data()});

    // The pane stays where it was.
    QCOMPARE(window.pane->address(), opener);
    QCOMPARE(window.pane->caption(), u"opener"_s);

    // A pop-up's page may open a pop-up of its own.
    auto *popupView = qobject_cast<QWebEngineView *>(popup.data());
    QVERIFY(popupView);
    QVERIFY(evaluate(popupView->page(), u"window.open('/second'); true"_s).toBool());
    QTRY_COMPARE(opened.size(), 1);
    QPointer<QWidget> second = opened.takeFirst().at(0).value<QWidget *>();
    QVERIFY(m_server.waitForRequest("/second"));
    QTRY_COMPARE(second->windowTitle(), u"second"_s);
    QCOMPARE(engine.popups().size(), 2);

    // Closed by the user, a pop-up goes away and does not end the program,
    // even when no other window is shown.
    window.window->hide();
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    second->close();
    popup->close();
    QTRY_VERIFY(!popup && !second);
    QVERIFY(engine.popups().isEmpty());
    QCOMPARE(lastClosed.size(), 0);
}

void BrowserPopupTest::engineClosesPopupsAndReleasesPages_data()
{
    QTest::addColumn<bool>("windowFirst");
    QTest::newRow("window closed first") << true;
    QTest::newRow("engine destroyed first") << false;
}

void BrowserPopupTest::engineClosesPopupsAndReleasesPages()
{
    QFETCH(bool, windowFirst);
    auto engine = std::make_unique<browser::Engine>();
    auto window = std::make_unique<PaneWindow>(*engine);
    QVERIFY(loadAndWait(window->pane, m_server.origin() + u"/opener"_s));
    QSignalSpy opened(engine.get(), &browser::Engine::popupOpened);
    evaluate(window->pane->page(), u"window.open('/popup'); window.open('/second')"_s);
    QTRY_COMPARE(opened.size(), 2);
    QPointer<QWidget> first = opened.at(0).at(0).value<QWidget *>();
    QPointer<QWidget> second = opened.at(1).at(0).value<QWidget *>();
    QVERIFY(first && second);
    QVERIFY(m_server.waitForRequest("/second"));

    WarningCollector collector;
    if (windowFirst)
        window.reset();
    engine.reset();
    QVERIFY(!first && !second);

    if (!windowFirst) {
        // The pane outlived its engine: it is inert, and its end is quiet.
        QVERIFY(!window->pane->webPage());
        m_server.clearLog();
        window->pane->setAddress(m_server.origin() + u"/opener?late"_s);
        QCOMPARE(window->pane->address(), QString());
        window.reset();
        QTest::qWait(200);
        QCOMPARE(m_server.requests().size(), 0);
    }
    QTest::qWait(200);
    for (const QString &warning : collector.warnings())
        QVERIFY2(!warning.contains(u"profile"_s, Qt::CaseInsensitive), qPrintable(warning));
}

int main(int argc, char **argv)
{
    return runEngineTest<BrowserPopupTest>(argc, argv);
}

#include "browser_popup_test.moc"
