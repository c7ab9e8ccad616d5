// The application frame: the dispatch gate while the window is built, the
// bindings of the definition, and the program's own handlers in a real run.
#include "app/frame.h"
#include "contract/names.h"
#include "services/program_services.h"
#include "support/dialog_watcher.h"
#include "support/window_test_support.h"
#include "text/gbk.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace {

using namespace tarnel::ui::names;
using tarnel::app::Frame;
using tarnel::run::Handlers;
using tarnel::testing::DialogWatcher;
using tarnel::testing::StubBrowserPane;
using tarnel::text::gbkFromUtf8;
using tarnel::ui::EventArgs;
using tarnel::ui::HandlerId;
using tarnel::ui::Property;
using tarnel::ui::Text;
using tarnel::ui::Value;
using tarnel::ui::WindowAccess;

// Each test builds a Frame from a handler table and runs it through runFrame, which plays a
// scenario inside the frame's event loop and then closes the main window so that run returns. A
// stub pane stands in for the browser and records the addresses asked of it. The dispatch tests
// use handlers that only note their ids; the others use the standard handlers, one of them with a
// single entry replaced. Results are copied into locals during the scenario, while the window is
// open, and are compared after run has returned.
constexpr HandlerId allHandlers[]{HandlerId::startUp, HandlerId::runController,
    HandlerId::progressTicker, HandlerId::bannerPress, HandlerId::speedBoxClick};

// Handlers that note which of them ran; the created handler shows the window.
Handlers notingHandlers(std::vector<HandlerId> &called)
{
    Handlers handlers;
    for (const auto id : allHandlers) {
        // The list is held by reference and must outlive the frame; the id is copied, because the
        // loop variable changes with each round.
        handlers[id]
            = [&called, id](WindowAccess &window, tarnel::ui::RunServices &, const EventArgs &) {
                  called.push_back(id);
                  // These handlers replace the standard ones, so without this line nothing would
                  // show the window that the tests click on.
                  if (id == HandlerId::startUp)
                      window.write(mainWindow, Property::visible, true);
              };
    }
    return handlers;
}

// Runs `scenario` once the frame's event loop runs, then closes the main window.
int runFrame(Frame &frame, const tarnel::ui::BrowserPaneFactory &createPane,
    const std::function<void()> &scenario)
{
    // A delay of 0 runs this on a turn of the event loop, after the window is built. Holding the
    // arguments by reference works because run does not return before the loop ends.
    QTimer::singleShot(0, qApp, [&] {
        scenario();
        if (frame.window() != nullptr)
            frame.window()->widget()->close();
    });
    return frame.run(&tarnel::ui::mainWindowDefinition(), createPane);
}

} // namespace

class FrameTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(tarnel::testing::waitForWindowManager()); }

    void eventsWhileBuildingCallNothing()
    {
        std::vector<HandlerId> called;
        Frame frame(notingHandlers(called));
        bool parentIsTheMainWindow = false;
        // The frame calls this factory while it is building the window, which makes it the place
        // to raise events before dispatch is open.
        auto createPane = [&](QWidget *parent) -> tarnel::ui::BrowserPane * {
            parentIsTheMainWindow = parent != nullptr && parent->isWindow();
            // These three pairs are bound in the definition, as standardBindings shows, so their
            // silence comes from the gate and not from a lacking binding.
            frame.raise(runButton, tarnel::ui::clickKey, {});
            frame.raise(mainWindow, tarnel::ui::createdKey, {});
            frame.raise(banner, tarnel::ui::leftButtonPressedKey, {});
            return new StubBrowserPane(parent);
        };
        // Copies of the list at three moments; comparing them shows which step called what.
        std::vector<HandlerId> calledAtFirstTurn;
        std::vector<HandlerId> calledAfterClick;
        std::vector<HandlerId> calledAfterUnbound;
        bool shown = false;
        const int code = runFrame(frame, createPane, [&] {
            calledAtFirstTurn = called;
            shown = frame.window()->widget()->isVisible();
            auto *button = tarnel::testing::widgetOf(*frame.window(), runButton);
            // A real mouse click, so the path from the widget's own signal to the handler is
            // tested as well as raise itself.
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            calledAfterClick = called;
            // Pairs that the definition does not bind.
            frame.raise(runButton, tarnel::ui::leftButtonPressedKey, {});
            frame.raise(标签3, tarnel::ui::clickKey, {});
            // The timer has a binding, but for another event: control and key must both match.
            frame.raise(runTimer, tarnel::ui::leftButtonPressedKey, {});
            frame.raise("按钮2", tarnel::ui::clickKey, {});
            calledAfterUnbound = called;
        });
        QCOMPARE(code, tarnel::app::exitCodeNormal);
        QVERIFY(parentIsTheMainWindow);
        // The start-up handler ran exactly once, although the created event was also raised during
        // the build; that early event was dropped, not kept for later.
        QCOMPARE(calledAtFirstTurn, std::vector<HandlerId>{HandlerId::startUp});
        QVERIFY(shown);
        QCOMPARE(calledAfterClick,
            (std::vector<HandlerId>{HandlerId::startUp, HandlerId::runController}));
        // Raising the unbound pairs added nothing to the list.
        QCOMPARE(calledAfterUnbound, calledAfterClick);
    }

    void standardBindings_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("definitionKey");
        QTest::addColumn<int>("handler");
        QTest::newRow("created") << QString() << 0 << int(HandlerId::startUp);
        QTest::newRow("按钮1 click")
            << QStringLiteral("按钮1") << 0 << int(HandlerId::runController);
        QTest::newRow("时钟2 tick")
            << QStringLiteral("时钟2") << 0 << int(HandlerId::progressTicker);
        // The only row with key -1; the others use 0. These are the definition's own numbers, so a
        // change to its keys shows up here.
        QTest::newRow("图片框1 left button pressed")
            << QStringLiteral("图片框1") << -1 << int(HandlerId::bannerPress);
        QTest::newRow("选择框1 click")
            << QStringLiteral("选择框1") << 0 << int(HandlerId::speedBoxClick);
    }
    void standardBindings()
    {
        QFETCH(QString, control);
        QFETCH(int, definitionKey);
        QFETCH(int, handler);
        std::vector<HandlerId> called;
        Frame frame(notingHandlers(called));
        std::vector<HandlerId> raised;
        const int code = runFrame(frame, StubBrowserPane::factory(), [&] {
            // Drops the start-up call made when the window was created. The copy taken right after
            // raise keeps the closing of the window out of the result.
            called.clear();
            frame.raise(control.toStdString(), definitionKey, {});
            raised = called;
        });
        QCOMPARE(code, tarnel::app::exitCodeNormal);
        // Exactly one handler, so a binding that also set off a second one would fail.
        QCOMPARE(raised, std::vector<HandlerId>{HandlerId(handler)});
    }

    // Nothing is typed: the click uses the values that the standard handlers and the definition
    // leave in the boxes. The run shows in the address asked for, the button's new caption, the
    // timer's period and the locked domain box.
    void startWithValidInputStartsTheRun()
    {
        Frame frame(tarnel::run::standardHandlers());
        // Set by the factory and used only inside the scenario, while the window that is the
        // pane's parent is still there.
        StubBrowserPane *pane = nullptr;
        auto createPane = [&](QWidget *parent) -> tarnel::ui::BrowserPane * {
            pane = new StubBrowserPane(parent);
            return pane;
        };
        bool shown = false;
        QStringList addresses;
        Value caption, period, domainDisabled;
        const int code = runFrame(frame, createPane, [&] {
            shown = frame.window()->widget()->isVisible();
            auto *button = tarnel::testing::widgetOf(*frame.window(), runButton);
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            addresses = pane->addressesAsked();
            caption = frame.read(runButton, Property::caption);
            period = frame.read(runTimer, Property::period);
            domainDisabled = frame.read(domainBox, Property::disabled);
        });
        QCOMPARE(code, tarnel::app::exitCodeNormal);
        QVERIFY(shown);
        QCOMPARE(addresses,
            QStringList{QStringLiteral("http://batch.tarnel.test/seo/seo.asp?url=maker.tarnel.test/"
                                       "&page=52&auto=yes&ttime=15")});
        // Captions are held as GBK bytes, so the expected text is converted before it is compared.
        QCOMPARE(caption, Value(gbkFromUtf8("取消")));
        // The period is in milliseconds: the speed of 15 seconds, which is also the ttime in the
        // address, gives 15000.
        QCOMPARE(period, Value(std::int32_t(15000)));
        QCOMPARE(domainDisabled, Value(true));
    }

    void refusedStartOnlyTellsWhy_data()
    {
        QTest::addColumn<QByteArray>("domain");
        QTest::addColumn<QByteArray>("speed");
        QTest::addColumn<QString>("message");
        QTest::newRow("no domain")
            << QByteArray() << QByteArray("15") << QStringLiteral("请输入网址。");
        QTest::newRow("no speed") << QByteArray("maker.tarnel.test") << QByteArray()
                                  << QStringLiteral("请输入速度。");
        // One below 15, the speed with which the valid start succeeds.
        QTest::newRow("too fast") << QByteArray("maker.tarnel.test") << QByteArray("14")
                                  << QStringLiteral("速度错误。");
        QTest::newRow("too slow") << QByteArray("maker.tarnel.test") << QByteArray("31")
                                  << QStringLiteral("速度错误。");
        // The domain is given in GBK because the test writes its bytes into the box as they are.
        // The text after the slash is what makes it no plain domain.
        QTest::newRow("not a domain")
            << QByteArray::fromStdString(gbkFromUtf8("maker.tarnel.test/页")) << QByteArray("15")
            << QStringLiteral("网址错误，请输入网站的域名，例如 www.example.com。");
    }
    void refusedStartOnlyTellsWhy()
    {
        QFETCH(QByteArray, domain);
        QFETCH(QByteArray, speed);
        QFETCH(QString, message);
        Frame frame(tarnel::run::standardHandlers());
        StubBrowserPane *pane = nullptr;
        auto createPane = [&](QWidget *parent) -> tarnel::ui::BrowserPane * {
            pane = new StubBrowserPane(parent);
            return pane;
        };
        std::optional<tarnel::testing::SeenDialog> box;
        // The defaulted comparison covers each field, so a field added here is checked by the
        // final comparison as well. With the addresses included, a refused start that still loaded
        // a page would fail.
        struct State {
            Value caption, domainDisabled, speedDisabled, period, progress, pageCount;
            QStringList addresses;
            bool operator==(const State &) const = default;
        };
        // Reads through the pane pointer, so it may be called only once the factory has run, that
        // is, inside the scenario.
        auto stateOf = [&] {
            return State{frame.read(runButton, Property::caption),
                frame.read(domainBox, Property::disabled), frame.read(speedBox, Property::disabled),
                frame.read(runTimer, Property::period), frame.read(progressBar, Property::position),
                frame.read(progressText, Property::caption), pane->addressesAsked()};
        };
        State before, after;
        const int code = runFrame(frame, createPane, [&] {
            frame.write(domainBox, Property::content, Text(domain.constData()));
            frame.write(speedBox, Property::content, Text(speed.constData()));
            // Taken after the two boxes are filled and before the click, so that any difference is
            // the click's doing.
            before = stateOf();
            // Must exist before the click: the message box opens during the click, which returns
            // only after the watcher has pressed OK.
            DialogWatcher boxes(tarnel::testing::pressOk);
            auto *button = tarnel::testing::widgetOf(*frame.window(), runButton);
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            // Without a box the optional stays empty and the test fails at its check below,
            // instead of reading the first entry of an empty list.
            if (!boxes.seen().isEmpty())
                box = boxes.seen().constFirst();
            after = stateOf();
        });
        QCOMPARE(code, tarnel::app::exitCodeNormal);
        QVERIFY(box.has_value());
        QCOMPARE(box->title, QStringLiteral("信息："));
        QCOMPARE(box->text, message);
        QCOMPARE(box->icon, QMessageBox::NoIcon);
        QCOMPARE(box->buttonCount, 1);
        QCOMPARE(box->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box->buttonTexts, QStringList{QStringLiteral("确定")});
        QCOMPARE(box->modality, Qt::ApplicationModal);
        // Shows that no run was going on beforehand; otherwise two equal states would prove
        // little.
        QCOMPARE(before.caption, Value(gbkFromUtf8("开始")));
        QVERIFY(after == before);
    }

    // The record's events after clicks on 按钮1 and closing the window: a run
    // that the closing ends is "closed", each end followed by the run's
    // summary; an idle window adds nothing.
    void closingTheWindowWritesTheRunsEnd_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("events");
        // "start closed summary" becomes a list of three events.
        const auto list = [](const char *events) { return QString::fromUtf8(events).split(u' '); };
        QTest::newRow("running") << 1 << list("start closed summary");
        QTest::newRow("cancelled") << 2 << list("start cancelled summary");
        // The first click starts a run, the second cancels it and the third starts another, which
        // is still running when the window closes.
        QTest::newRow("running again") << 3 << list("start cancelled summary start closed summary");
    }
    void closingTheWindowWritesTheRunsEnd()
    {
        QFETCH(int, clicks);
        QFETCH(QStringList, events);
        QTemporaryDir state;
        // Set before the services are created, so that their record goes into the temporary folder
        // and not into the user's own state folder.
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        // A remote service: nothing to listen on, no list to read.
        tarnel::services::ProgramServices services("seo.tarnel.test");
        // The services are declared before the frame that points to them, so they are destroyed
        // after it.
        Frame frame(tarnel::run::standardHandlers(), &services);
        const int code = runFrame(frame, StubBrowserPane::factory(), [&] {
            auto *button = tarnel::testing::widgetOf(*frame.window(), runButton);
            for (int i = 0; i < clicks; ++i)
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        });
        QCOMPARE(code, tarnel::app::exitCodeNormal);
        // The second field of each line after the header.
        const auto recorded = [path = services.record().path()] {
            QFile record(path);
            QStringList found;
            // A file that cannot be opened counts as no events yet, so the comparison simply tries
            // again.
            if (!record.open(QIODevice::ReadOnly))
                return found;
            // mid(1) drops the header, and the empty piece after the last line break is skipped. A
            // line "a,start,b" gives "start"; a line without a comma gives an empty event and
            // fails the comparison.
            for (const QByteArray &line : record.readAll().split('\n').mid(1)) {
                if (!line.trimmed().isEmpty())
                    found.append(QString::fromUtf8(line.split(',').value(1)));
            }
            return found;
        };
        // Tried repeatedly until it matches or times out, so the record need not be complete at
        // the moment run returns.
        QTRY_COMPARE(recorded(), events);
    }

    // What the user typed comes back in messages; it must read as typed,
    // never as markup.
    void messagesShowTheirTextAsItIs()
    {
        // Tags that would visibly change the message if they were obeyed: the text would lose them
        // and show bold type and a link.
        const QString typed
            = QStringLiteral("无法打开 <b>bold</b><a href=\"http://x\">x.test</a>。");
        Handlers handlers = tarnel::run::standardHandlers();
        // Only the button's handler is replaced, so a click leads straight to a message. The text
        // goes in as GBK and is compared as Unicode, which checks the conversion both ways.
        handlers[HandlerId::runController]
            = [&](WindowAccess &window, tarnel::ui::RunServices &, const EventArgs &) {
                  window.showMessage(tarnel::text::toGbk(typed));
              };
        Frame frame(std::move(handlers));
        auto createPane = [](QWidget *parent) -> tarnel::ui::BrowserPane * {
            return new StubBrowserPane(parent);
        };
        std::optional<tarnel::testing::SeenDialog> box;
        const int code = runFrame(frame, createPane, [&] {
            DialogWatcher boxes(tarnel::testing::pressOk);
            auto *button = tarnel::testing::widgetOf(*frame.window(), runButton);
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            if (!boxes.seen().isEmpty())
                box = boxes.seen().constFirst();
        });
        QCOMPARE(code, tarnel::app::exitCodeNormal);
        QVERIFY(box.has_value());
        QCOMPARE(box->text, typed);
        // Checked apart from the text, since a box can hold the right characters and still draw
        // them as markup.
        QVERIFY2(box->plainText, "the typed text was drawn as markup");
    }
};

QTEST_MAIN(FrameTest)
#include "frame_test.moc"
