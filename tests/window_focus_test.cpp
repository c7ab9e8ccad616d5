// The keyboard never reaches the unseen browser pane: the real window with
// the real engine, a local page in the pane that reports every key and focus
// it gets, and real key presses through the X server.
#include "browser/browser_engine.h"
#include "browser/web_pane.h"
#include "support/engine_test_main.h"
#include "support/local_http_server.h"
#include "support/window_test_support.h"
#include "text/gbk.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWebEnginePage>

#include <memory>

using namespace tarnel;
using namespace tarnel::testing;
using namespace tarnel::ui::names;
using namespace Qt::StringLiterals;

namespace {

// Reports to the server whatever reaches it, and asks for the focus; Enter in
// its form or on its link would leave for /away.
constexpr char reportingPage[] = R"(<!doctype html><title>service</title>
<form action="/away"><input id="field" autofocus></form><a href="/away">away</a>
<script>
const report = (what) => fetch('/report?' + what, {method: 'POST'});
for (const type of ['keydown', 'keypress', 'keyup'])
    window.addEventListener(type, (event) => report(type + '=' + event.key), true);
field.addEventListener('focus', () => report('field-focus'));
window.addEventListener('focus', () => report('page-focus'));
// It asks for the focus, too, as a page may.
field.focus();
window.focus();
setTimeout(() => { field.focus(); window.focus(); report('ready'); }, 50);
</script>)";

bool pressKeys(const QStringList &keys)
{
    return QProcess::execute(u"xdotool"_s, QStringList{u"key"_s, u"--delay"_s, u"30"_s} + keys)
        == 0;
}

// A click of the X server's pointer at `position` in `widget`; true once the
// widget has had the release.
bool clickWithPointer(QWidget *widget, QPoint position)
{
    class Releases final : public QObject {
    public:
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::MouseButtonRelease;
            return false;
        }
    } releases;
    widget->installEventFilter(&releases);
    const auto target = widget->mapTo(widget->window(), position);
    const int status = QProcess::execute(u"xdotool"_s,
        {u"mousemove"_s, u"--window"_s, QString::number(widget->window()->winId()),
            QString::number(target.x()), QString::number(target.y()), u"click"_s, u"1"_s});
    const bool released = status == 0 && QTest::qWaitFor([&] { return releases.count > 0; }, 5000);
    widget->removeEventFilter(&releases);
    return released;
}

} // namespace

class WindowFocusTest final : public QObject {
    Q_OBJECT

public:
    explicit WindowFocusTest(LocalHttpServer &server)
        : m_server(server)
    {
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(testing::waitForWindowManager());
        m_server.route("/page", HttpResponse::html(reportingPage));
        m_server.route("/report", HttpResponse::text("ok"));
        m_server.route("/away", HttpResponse::titled("away"));
        m_engine = std::make_unique<browser::Engine>();
    }

    void init()
    {
        m_server.clearLog();
        m_events = std::make_unique<testing::RecordingEvents>();
        m_window = testing::showMainWindow(*m_events, m_engine->paneFactory());
        QVERIFY(m_window);
        QVERIFY(m_window->write(
            pane, ui::Property::address, text::toGbk(m_server.origin() + u"/page"_s)));
        QVERIFY(m_server.waitForRequest("/report"));
        QCOMPARE(m_server.requestsFor("/report").front().query, QByteArray("ready"));
    }

    void cleanup()
    {
        m_window.reset();
        m_events.reset();
    }

    void cleanupTestCase() { m_engine.reset(); }

    void typingGoesIntoTheDomainBoxFromTheStart()
    {
        QCOMPARE(focusedControl(), QString::fromUtf8(domainBox));
        QVERIFY(m_window->write(domainBox, ui::Property::content, ui::Text()));
        QVERIFY(pressKeys({u"x"_s, u"y"_s, u"z"_s}));
        QTRY_COMPARE(m_window->read(domainBox, ui::Property::content), ui::Value(ui::Text("xyz")));
        QVERIFY(pageHeardNothing());
    }

    // Every step by a real Tab or Shift+Tab, with an Enter after each; the
    // pane is never visited and its page hears nothing.
    void tabWalksTheFourControls_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("visited");
        const auto names = [](const char *list) { return QString::fromUtf8(list).split(u' '); };
        QTest::newRow("Tab") << u"Tab"_s << names("按钮1 选择框1 编辑框2 编辑框1 按钮1");
        QTest::newRow("Shift+Tab")
            << u"shift+Tab"_s << names("编辑框2 选择框1 按钮1 编辑框1 编辑框2");
    }
    void tabWalksTheFourControls()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, visited);
        QCOMPARE(focusedControl(), QString::fromUtf8(domainBox));
        for (const auto &next : visited) {
            QVERIFY(pressKeys({key}));
            QTRY_COMPARE(focusedControl(), next);
            QVERIFY(pressKeys({u"Return"_s}));
        }
        QVERIFY(pageHeardNothing());
    }

    // The box's text came with the window: whatever the user types first
    // replaces it, after the focus the window gives it, after Tab and after
    // the first click into it. From then on a click places the cursor.
    void typingReplacesTheTextTheBoxCameWith()
    {
        QCOMPARE(focusedControl(), QString::fromUtf8(domainBox));
        QVERIFY(pressKeys({u"m"_s, u"y"_s, u"period"_s, u"c"_s, u"n"_s}));
        QTRY_COMPARE(
            m_window->read(domainBox, ui::Property::content), ui::Value(ui::Text("my.cn")));

        // The speed box, first reached by the pointer.
        auto *speedEdit = widgetOf(*m_window, speedBox);
        QVERIFY(clickWithPointer(speedEdit, QPoint(4, speedEdit->height() / 2)));
        QTRY_COMPARE(focusedControl(), QString::fromUtf8(speedBox));
        QVERIFY(pressKeys({u"2"_s, u"0"_s}));
        QTRY_COMPARE(m_window->read(speedBox, ui::Property::content), ui::Value(ui::Text("20")));

        // A second click, not part of a double-click: the cursor goes where
        // the pointer is, before "20".
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QVERIFY(clickWithPointer(speedEdit, QPoint(2, speedEdit->height() / 2)));
        QVERIFY(pressKeys({u"1"_s}));
        QTRY_COMPARE(m_window->read(speedBox, ui::Property::content), ui::Value(ui::Text("120")));
        QVERIFY(pageHeardNothing());
    }

    // Enter in either box, as a real key, raises 按钮1's click; on the button
    // and the check box it raises nothing.
    void enterInABoxClicksTheRunButton_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("clicks");
        QTest::newRow("domain box, Return") << QString::fromUtf8(domainBox) << u"Return"_s << 1;
        QTest::newRow("domain box, keypad Enter")
            << QString::fromUtf8(domainBox) << u"KP_Enter"_s << 1;
        QTest::newRow("speed box, Return") << QString::fromUtf8(speedBox) << u"Return"_s << 1;
        QTest::newRow("button") << QString::fromUtf8(runButton) << u"Return"_s << 0;
        QTest::newRow("check box") << QString::fromUtf8(speedCheckBox) << u"Return"_s << 0;
    }
    void enterInABoxClicksTheRunButton()
    {
        QFETCH(QString, control);
        QFETCH(QString, key);
        QFETCH(int, clicks);
        const std::string name = control.toStdString();
        widgetOf(*m_window, name)->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(focusedControl(), control);
        const bool checked
            = m_window->read(speedCheckBox, ui::Property::checked) == ui::Value(true);
        // The Tab after it comes through the same queue: once it has moved
        // the focus, Enter has been handled.
        QVERIFY(pressKeys({key, u"Tab"_s}));
        QTRY_VERIFY(focusedControl() != control);
        QCOMPARE(m_events->count(runButton), clicks);
        for (const auto &raised : m_events->of(runButton))
            QCOMPARE(raised.definitionKey, ui::clickKey);
        QCOMPARE(m_events->count(speedCheckBox), 0);
        QCOMPARE(m_window->read(speedCheckBox, ui::Property::checked), ui::Value(checked));
        QVERIFY(pageHeardNothing());
    }

private:
    QString focusedControl() const
    {
        auto *focused = QApplication::focusWidget();
        for (const auto &entry : ui::mainWindowDefinition()) {
            if (entry.name.empty()) // the window itself
                continue;
            if (auto *control = m_window->find(entry.name); control && control->widget()) {
                if (control->widget() == focused || control->widget()->isAncestorOf(focused))
                    return QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size()));
            }
        }
        return focused ? u"? "_s + QString::fromLatin1(focused->metaObject()->className())
                       : u"none"_s;
    }

    // A last round trip through the page first: what it reports came before.
    bool pageHeardNothing()
    {
        auto *view = qobject_cast<browser::WebPane *>(m_window->find(pane)->widget());
        if (view == nullptr)
            return false;
        view->page()->runJavaScript(u"report('last')"_s);
        if (!m_server.waitForRequest("/report", m_server.countFor("/report") + 1))
            return false;
        QStringList heard;
        for (const auto &request : m_server.requestsFor("/report")) {
            if (request.query != "ready" && request.query != "last")
                heard.append(QString::fromUtf8(request.query));
        }
        if (!heard.isEmpty() || m_server.countFor("/away") != 0) {
            qWarning() << "the pane heard" << heard << "and went away" << m_server.countFor("/away")
                       << "times";
            return false;
        }
        return true;
    }

    LocalHttpServer &m_server;
    std::unique_ptr<browser::Engine> m_engine;
    std::unique_ptr<testing::RecordingEvents> m_events;
    std::unique_ptr<ui::Window> m_window;
};

int main(int argc, char **argv)
{
    return runEngineTest<WindowFocusTest>(argc, argv);
}

#include "window_focus_test.moc"
