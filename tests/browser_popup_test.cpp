// New windows a page asks for open as pop-ups of the same engine, while the
// pane keeps its page; the engine cleans them up when it goes.
#include "browser/popup_window.h"
#include "browser/web_page.h"
#include "support/browser_test_window.h"
#include "support/engine_test_main.h"
#include "support/local_http_server.h"
#include "support/standin_network.h"

#include <QEventLoop>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

// Collects warnings while it lives, passing every message on.
class WarningCollector final {
public:
    // The previous handler is kept so that handle() can pass messages on and the destructor can
    // put it back.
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
    // Static, since Qt takes a plain function pointer; it finds its object through s_current. That
    // is tested for null because the handler is installed a moment before the constructor sets it
    // and is removed a moment before the destructor clears it.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_current && type >= QtWarningMsg)
            s_current->m_warnings.append(text);
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, text);
    }

    // There is one slot, so only one collector may live at a time; a second would take over the
    // first one's messages and clear the pointer at its end.
    static inline WarningCollector *s_current = nullptr;
    QtMessageHandler m_previous;
    QStringList m_warnings;
};

// evaluate() in an event loop that waits for events instead of polling: each
// window.open() is a round trip through it, and 200 of them add up.
// A flood of window.open() calls takes the engine tens of seconds on a loaded
// machine. The callback may come after a timeout, when this frame is gone, so
// it holds what it writes to.
QVariant runInLoop(QWebEnginePage *page, const QString &script)
{
    // The value and the loop live together in shared ownership. The callback holds a copy of the
    // pointer, so an answer after the timeout still writes to living memory and quits a loop that
    // merely no longer runs.
    struct Answer {
        QVariant value;
        QEventLoop loop;
    };
    const auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        answer->loop.quit();
    });
    // Gives up after two minutes. The value is then still an invalid QVariant, whose toBool() is
    // false, so the callers' QVERIFY fails instead of hanging. With the loop as its context, the
    // timer is dropped when the loop goes first.
    QTimer::singleShot(120000, &answer->loop, &QEventLoop::quit);
    answer->loop.exec();
    return answer->value;
}

} // namespace

// The cases that need an engine build their own engine and window, so they can end them in a
// chosen order and start with no pop-ups open. They share only the server and its routes. The
// usual path is to load the opener page, spy on popupOpened, run a script that opens windows, and
// follow the widgets the signal hands over.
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
    // Clears the log but not the routes, so waiting for or counting a path concerns the current
    // case alone.
    void init() { m_server.clearLog(); }

    void newWindowOpensAPopup_data();
    void newWindowOpensAPopup();
    void engineClosesPopupsAndReleasesPages_data();
    void engineClosesPopupsAndReleasesPages();
    void floodOpensFewBesideTheWindow();
    void closedWithItsDialogOpen();
    void keepsOffTheButtonsOfAWindowWithNoRoomBeside();
    void placement_data();
    void placement();

private:
    // Not owned: the server must outlive this object.
    LocalHttpServer &m_server;
};

// Two ways for a page to ask for a window: a script call and a click on a link. Both scripts end
// in true so that the case can tell they ran to the end.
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

    // The spy must exist before the script runs, or the signal could be missed.
    QSignalSpy opened(&engine, &browser::Engine::popupOpened);
    QVERIFY(evaluate(window.pane->page(), opening).toBool());
    QTRY_COMPARE(opened.size(), 1);
    // Taking the entry out empties the spy, so the second pop-up below can again be awaited as a
    // count of 1. The QPointer turns null when the window is deleted, which the end of the case
    // relies on.
    QPointer<QWidget> popup = opened.takeFirst().at(0).value<QWidget *>();
    QVERIFY(popup);

    QVERIFY(m_server.waitForRequest("/popup"));
    QVERIFY(popup->isWindow());
    // Having no parent, the pop-up is not destroyed along with the main window's widgets;
    // WA_DeleteOnClose and the engine see to its end.
    QVERIFY(!popup->parentWidget());
    QTRY_VERIFY(popup->isVisible());
    QTRY_COMPARE(popup->windowTitle(), u"弹出窗口"_s);
    QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!popup->testAttribute(Qt::WA_QuitOnClose));
    // Equal minimum and maximum sizes would mean a window the user cannot resize.
    QVERIFY(popup->minimumSize() != popup->maximumSize());
    QCOMPARE(engine.popups(), QList<QWidget *>{popup.data()});

    // The pane stays where it was.
    QCOMPARE(window.pane->address(), opener);
    QCOMPARE(window.pane->caption(), u"opener"_s);

    // A pop-up's page may open a pop-up of its own.
    auto *popupView = qobject_cast<QWebEngineView *>(popup.data());
    // The pop-up window is itself the web view, so its page can be reached by a cast.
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
    // The deletion follows the close by way of the event loop, hence the retry. After it the
    // engine's list must have dropped both windows.
    QTRY_VERIFY(!popup && !second);
    QVERIFY(engine.popups().isEmpty());
    // Qt emits lastWindowClosed only for windows with WA_QuitOnClose. Had a pop-up kept that
    // attribute, closing it while the main window is hidden would end the application.
    QCOMPARE(lastClosed.size(), 0);
}

void BrowserPopupTest::engineClosesPopupsAndReleasesPages_data()
{
    QTest::addColumn<bool>("windowFirst");
    QTest::newRow("window closed first") << true;
    QTest::newRow("engine destroyed first") << false;
}

// Ends the window and the engine in either order while two pop-ups are open. The engine must take
// the pop-ups with it, and no page may outlive the profile it uses.
void BrowserPopupTest::engineClosesPopupsAndReleasesPages()
{
    QFETCH(bool, windowFirst);
    // Held by pointers so that reset() can end either one at the point the row asks for.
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

    // Created only now, so that it hears the teardown and not the messages of the loads before it.
    WarningCollector collector;
    if (windowFirst)
        window.reset();
    engine.reset();
    // Checked without a retry: the pop-ups must be gone by the time the engine's destructor
    // returns, not at some later turn of the event loop.
    QVERIFY(!first && !second);

    if (!windowFirst) {
        // The pane outlived its engine: it is inert, and its end is quiet.
        QVERIFY(!window->pane->webPage());
        m_server.clearLog();
        // Writing to a pane without an engine must do nothing: the address stays empty, and the
        // count below shows that no request left.
        window->pane->setAddress(m_server.origin() + u"/opener?late"_s);
        QCOMPARE(window->pane->address(), QString());
        window.reset();
        QTest::qWait(200);
        QCOMPARE(m_server.requests().size(), 0);
    }
    QTest::qWait(200);
    // Qt WebEngine prints a warning that names the profile when one is released while a page still
    // uses it. This is how a wrong order of destruction becomes visible.
    for (const QString &warning : collector.warnings())
        QVERIFY2(!warning.contains(u"profile"_s, Qt::CaseInsensitive), qPrintable(warning));
}

// One script asks for 200 windows. The engine may open no more than maxPopups, must place them
// clear of the main window and on the screen, and must free a place when one closes.
void BrowserPopupTest::floodOpensFewBesideTheWindow()
{
    browser::Engine engine;
    PaneWindow window(engine);
    QVERIFY(loadAndWait(window.pane, m_server.origin() + u"/opener"_s));
    // The pop-ups are placed relative to the main window, so the case first waits until that
    // window has been moved away from the origin and its position is known.
    QTRY_VERIFY(window.window->frameGeometry().topLeft() != QPoint());

    // The page gets a window object even for a refused one; count real ones.
    const QString flood = u"for (let i = 0; i < 200; ++i) window.open('/popup?' + i); true"_s;
    QSignalSpy opened(&engine, &browser::Engine::popupOpened);
    QVERIFY(runInLoop(window.pane->page(), flood).toBool());
    // Compared without waiting: by the time the script has returned, the windows it was granted
    // have been announced.
    QCOMPARE(opened.size(), browser::Engine::maxPopups);
    QCOMPARE(engine.popups().size(), browser::Engine::maxPopups);
    QVERIFY(m_server.waitForRequest("/popup", browser::Engine::maxPopups));
    // Time for requests beyond the limit to arrive; otherwise the exact count below could pass too
    // early.
    QTest::qWait(300);
    QCOMPARE(m_server.countFor("/popup"), browser::Engine::maxPopups);

    const QRect main = window.window->frameGeometry();
    const QRect available = window.window->screen()->availableGeometry();
    for (QWidget *popup : engine.popups()) {
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // A window manager may still move a window after it is exposed, so the overlap is tried
        // again for a while before it counts as a failure.
        QTRY_VERIFY2(!popup->frameGeometry().intersects(main),
            qPrintable(u"%1 over %2"_s.arg(
                QVariant(popup->frameGeometry()).toString(), QVariant(main).toString())));
        QVERIFY(available.contains(popup->frameGeometry()));
    }

    // One closed, one more may open.
    QPointer<QWidget> first = engine.popups().constFirst();
    first->close();
    QTRY_VERIFY(!first);
    // Ten requests meet a single free place. The spy still holds the first round, so the total is
    // maxPopups + 1 while the number of open windows is back at maxPopups.
    QVERIFY(runInLoop(window.pane->page(),
        u"for (let i = 0; i < 10; ++i) window.open('/popup?again' + i); true"_s)
                .toBool());
    QCOMPARE(opened.size(), browser::Engine::maxPopups + 1);
    QCOMPARE(engine.popups().size(), browser::Engine::maxPopups);
}

// Closes a pop-up from inside the loop of its own alert. The window, its dialog and the page's
// endless script must all end, with no further dialog.
void BrowserPopupTest::closedWithItsDialogOpen()
{
    browser::Engine engine;
    PaneWindow window(engine);
    QVERIFY(loadAndWait(window.pane, m_server.origin() + u"/opener"_s));
    QSignalSpy opened(&engine, &browser::Engine::popupOpened);
    evaluate(window.pane->page(), u"window.open('/popup'); true"_s);
    QTRY_COMPARE(opened.size(), 1);
    QPointer<QWidget> popup = opened.at(0).at(0).value<QWidget *>();
    QVERIFY(m_server.waitForRequest("/popup"));
    auto *view = qobject_cast<QWebEngineView *>(popup.data());
    // Waits until the title has arrived, so that the script below runs in the pop-up's real page
    // and is not lost to a navigation.
    QTRY_COMPARE(view->title(), u"弹出窗口"_s);

    // The dialog runs a loop inside the engine's call; act from within it.
    bool heldTheMainWindow = true;
    DialogWatcher watcher([&](QDialog *) {
        heldTheMainWindow = QApplication::activeModalWidget() != nullptr;
        popup->close();
    });
    // The timeout lets evaluate() return before the first alert blocks the page. The endless loop
    // means that dismissing one dialog is not enough: if the page lived on, the next alert would
    // follow at once.
    evaluate(view->page(), u"setTimeout(() => { for (;;) alert('留下'); }, 0); true"_s);
    QTRY_VERIFY(!popup);
    QVERIFY(!heldTheMainWindow);
    // Adds one for each top-level widget that is both a dialog and visible, whichever window it
    // belongs to.
    const auto openDialogs = [] {
        int open = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            open += qobject_cast<QDialog *>(widget) && widget->isVisible();
        return open;
    };
    QTRY_COMPARE(openDialogs(), 0);
    // The count of one shows that the loop got no second alert through after the close.
    QCOMPARE(watcher.seen().size(), 1);
}

// The main window fills the screen but for 40 px above and 20 px below, too little for a pop-up
// beside it. The pop-up may then cover the window, but not its button.
void BrowserPopupTest::keepsOffTheButtonsOfAWindowWithNoRoomBeside()
{
    browser::Engine engine;
    PaneWindow window(engine);
    auto *button = new QPushButton(u"开始"_s, window.window.get());
    button->setGeometry(400, 250, 48, 24);
    button->show();
    const QRect available = window.window->screen()->availableGeometry();
    window.window->setGeometry(available.adjusted(0, 40, 0, -20));
    // A resize may take effect late, and a pop-up opened before it would still find room beside
    // the small window.
    QTRY_VERIFY(window.window->frameGeometry().height() > available.height() - 100);
    QVERIFY(loadAndWait(window.pane, m_server.origin() + u"/opener"_s));
    QSignalSpy opened(&engine, &browser::Engine::popupOpened);
    evaluate(window.pane->page(), u"window.open('/popup'); true"_s);
    QTRY_COMPARE(opened.size(), 1);
    auto *popup = opened.at(0).at(0).value<QWidget *>();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    // The button's geometry is relative to its parent, so it is mapped to the screen before it is
    // compared with the pop-up's frame.
    const QRect buttonOnScreen(button->mapToGlobal(QPoint()), button->size());
    QTest::qWait(200);
    const auto spelled = [](const QRect &r) {
        return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QVERIFY2(!popup->frameGeometry().intersects(buttonOnScreen),
        qPrintable(u"%1 over the button at %2"_s.arg(
            spelled(popup->frameGeometry()), spelled(buttonOnScreen))));
}

// The wanted size is 800 by 600 throughout, and index is the number of pop-ups to step past. An
// empty expected rectangle means that no place was found.
void BrowserPopupTest::placement_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("keepClear"); // the anchor's buttons
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 1024, 768);
    // The anchor ends at x = 300, which leaves 1024 - 300 = 724 px, so the width shrinks from 800
    // to 724 and the height stays.
    QTest::newRow("room on the right")
        << screen << QRect(0, 0, 300, 200) << 0 << QRect() << QRect(300, 0, 724, 600);
    // A step is 30 px, so index 2 moves the window down by 60. It does not move right, because its
    // width already fills the strip.
    QTest::newRow("stepped") << screen << QRect(0, 0, 300, 200) << 2 << QRect()
                             << QRect(300, 60, 724, 600);
    // With only 24 px above the left strip's need, the window sits against the anchor: 824 - 800 =
    // 24.
    QTest::newRow("room on the left")
        << screen << QRect(824, 100, 200, 200) << 0 << QRect() << QRect(24, 100, 800, 600);
    // One step left would give 24 - 30 = -6, so x stops at 0, while y still goes down from 100 to
    // 130.
    QTest::newRow("left, stepped away")
        << screen << QRect(824, 100, 200, 200) << 1 << QRect() << QRect(0, 130, 800, 600);
    // The anchor takes the full width, so the window goes under it with the height that remains:
    // 768 - 300 = 468.
    QTest::newRow("only below") << screen << QRect(0, 0, 1024, 300) << 0 << QRect()
                                << QRect(0, 300, 800, 468);
    // Only 68 px are left below the anchor and there are no buttons to keep clear of, so the
    // answer is an empty rectangle.
    QTest::newRow("nowhere, no buttons")
        << screen << QRect(0, 0, 1024, 700) << 0 << QRect() << QRect();
    // 640x480: the main window leaves no side free; the pop-ups go under its
    // buttons, shrunk, or over them where the room is there.
    const QRect small(0, 0, 640, 480);
    const QRect centred(95, 40, 450, 400);
    // The button ends at 257 + 24 = 281, which leaves 480 - 281 = 199 px below it. That is more
    // than the strips of 40 px above and below the anchor offer.
    QTest::newRow("small screen") << small << centred << 0 << QRect(479, 257, 48, 24)
                                  << QRect(0, 281, 640, 199);
    // The window already fills the space under the button, so a step has nowhere to go and the
    // result equals the row before.
    QTest::newRow("small screen, stepped")
        << small << centred << 2 << QRect(479, 257, 48, 24) << QRect(0, 281, 640, 199);
    // Under the button only 480 - 424 = 56 px remain, so the 400 px above it are used instead.
    QTest::newRow("small screen, buttons low")
        << small << centred << 0 << QRect(479, 400, 48, 24) << QRect(0, 0, 640, 400);
    // The buttons leave 60 px above and 40 px below, and neither strip is enough for a window.
    QTest::newRow("buttons everywhere") << small << small << 0 << QRect(0, 60, 640, 380) << QRect();
}

// The placement is computed from rectangles alone, so these rows need no engine, no window and no
// particular screen.
void BrowserPopupTest::placement()
{
    QFETCH(QRect, available);
    QFETCH(QRect, anchor);
    QFETCH(int, index);
    QFETCH(QRect, keepClear);
    QFETCH(QRect, expected);
    QCOMPARE(
        browser::PopupWindow::placeBeside(anchor, available, QSize(800, 600), index, keepClear),
        expected);
}

int main(int argc, char **argv)
{
    return runEngineTest<BrowserPopupTest>(argc, argv);
}

#include "browser_popup_test.moc"
