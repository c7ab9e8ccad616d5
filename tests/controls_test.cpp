// The control kinds in the real window: what reads back after a write, how
// the timer ticks, and when a check box raises its click.
#include "support/window_test.h"
#include "text/gbk.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <memory>

namespace {

using namespace tarnel::ui;
using namespace tarnel::text;
using namespace tarnel::ui::names;

using tarnel::testing::Raised;

} // namespace

// Writes properties through m_window and compares what reads back with the state of the Qt widget
// behind the control. Each function ending in _data fills a table, and Qt Test runs the slot of
// the same name without that ending once for each row. The timer and check box cases also use
// m_events, which counts the raised events, stamps them with a time and can call back while one is
// being raised. Ticks arrive only while the event loop runs, so those cases depend on where they
// wait with qWait or QTRY and where they block the thread.
class ControlsTest final : public tarnel::testing::WindowTest {
    Q_OBJECT

private Q_SLOTS:
    // The first three columns are written, the next three are what must read back, and the last is
    // what the bar displays. Stored and displayed values are kept apart because they follow
    // different limits.
    void progressBarClamps_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("minimumRead");
        QTest::addColumn<int>("maximumRead");
        QTest::addColumn<int>("positionRead");
        QTest::addColumn<int>("shown"); // the bar's own value
        QTest::newRow("within") << 0 << 52 << 26 << 0 << 52 << 26 << 26;
        // The stored position is not held to the maximum: 53 reads back as 53, while the bar stops
        // at 52.
        QTest::newRow("past the maximum shows a full bar") << 0 << 52 << 53 << 0 << 52 << 53 << 52;
        QTest::newRow("negative") << 0 << 52 << -1 << 0 << 52 << 0 << 0;
        // Two limits act in turn: 40000 is stored as 32767, the largest signed 16-bit number, and
        // the bar then cuts that to its maximum of 52.
        QTest::newRow("beyond 16 bits") << 0 << 52 << 40000 << 0 << 52 << 32767 << 52;
        // Bounds are held to 0 through 32767, so -5 becomes 0 and 70000 becomes 32767. The
        // position 100 lies between them and passes unchanged.
        QTest::newRow("bounds clamp") << -5 << 70000 << 100 << 0 << 32767 << 100 << 100;
        QTest::newRow("bounds clamp the other way") << 40000 << -3 << 0 << 32767 << 0 << 0 << 0;
        // A minimum above the maximum is stored as written, without swapping. The bar then shows
        // the maximum: 52 here, and 0 in the row above, where the bounds end up as 32767 and 0.
        QTest::newRow("minimum above maximum") << 60 << 52 << 55 << 60 << 52 << 55 << 52;
        // The position 5 is kept as written although it lies under the minimum; only the bar is
        // raised to 10.
        QTest::newRow("below a raised minimum") << 10 << 52 << 5 << 10 << 52 << 5 << 10;
    }
    void progressBarClamps()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, position);
        // The position is written last, so both bounds are already in place when it arrives.
        QVERIFY(m_window->write(progressBar, Property::minimum, std::int32_t(minimum)));
        QVERIFY(m_window->write(progressBar, Property::maximum, std::int32_t(maximum)));
        QVERIFY(m_window->write(progressBar, Property::position, std::int32_t(position)));
        // std::get also checks the type: a value that holds anything but a 32-bit integer throws
        // here.
        QTEST(
            std::get<std::int32_t>(*m_window->read(progressBar, Property::minimum)), "minimumRead");
        QTEST(
            std::get<std::int32_t>(*m_window->read(progressBar, Property::maximum)), "maximumRead");
        QTEST(std::get<std::int32_t>(*m_window->read(progressBar, Property::position)),
            "positionRead");
        // The cast gives null for a widget of another class, so it is verified before the bar is
        // used.
        auto *bar = qobject_cast<QProgressBar *>(widgetOf(progressBar));
        QVERIFY(bar);
        QTEST(bar->value(), "shown");
    }

    void timerNegativePeriodReadsZeroAndStops()
    {
        QVERIFY(m_window->write(runTimer, Property::period, std::int32_t(20)));
        // A first tick proves the timer was running, so the silence later on means that it
        // stopped. The 5000 ms are an upper limit; the wait ends with the tick.
        QTRY_VERIFY_WITH_TIMEOUT(m_events->count(runTimer) >= 1, 5000);
        QVERIFY(m_window->write(runTimer, Property::period, std::int32_t(-5)));
        QCOMPARE(m_window->read(runTimer, Property::period), Value(std::int32_t(0)));
        // Counted after the stopping write, so ticks raised before it do not matter.
        const int ticks = m_events->count(runTimer);
        // At the old period of 20 ms this wait would have brought about seven more ticks.
        QTest::qWait(150);
        QCOMPARE(m_events->count(runTimer), ticks);
    }

    void timerZeroPeriodStopsTicks()
    {
        QVERIFY(m_window->write(runTimer, Property::period, std::int32_t(20)));
        // Two ticks show that the timer repeats and did not merely fire once.
        QTRY_VERIFY_WITH_TIMEOUT(m_events->count(runTimer) >= 2, 5000);
        QVERIFY(m_window->write(runTimer, Property::period, std::int32_t(0)));
        QCOMPARE(m_window->read(runTimer, Property::period), Value(std::int32_t(0)));
        const int ticks = m_events->count(runTimer);
        QTest::qWait(150);
        QCOMPARE(m_events->count(runTimer), ticks);
    }

    // Writing the period a running timer already has does not restart it.
    void timerSamePeriodKeepsThePhase()
    {
        // Taken before the write, so the measured time can come out a little long but not short.
        // The lower bound of 290 leaves 10 ms for an early tick.
        const auto firstWrite = m_events->now();
        QVERIFY(m_window->write(runTimer, Property::period, std::int32_t(300)));
        // Half a period separates the two outcomes. A timer that keeps its phase ticks about 300
        // ms after the first write and 150 after the second; a restarted one would tick at about
        // 450 and 300.
        QTest::qWait(150);
        QCOMPARE(m_events->count(runTimer), 0);
        const auto secondWrite = m_events->now();
        QVERIFY(m_window->write(runTimer, Property::period, std::int32_t(300)));
        QTRY_VERIFY_WITH_TIMEOUT(m_events->count(runTimer) >= 1, 5000);
        const auto firstTick = m_events->of(runTimer).front().at;
        // Restarted, it would tick a period after the second write.
        QVERIFY2(firstTick - firstWrite >= 290 && firstTick - secondWrite < 250,
            qPrintable(QStringLiteral("%1 ms after the first write, %2 after the second")
                           .arg(firstTick - firstWrite)
                           .arg(firstTick - secondWrite)));
        QVERIFY(m_window->write(runTimer, Property::period, std::int32_t(0)));
    }

    // Ticks missed while the program was busy are not made up for.
    void timerQueuesNoTicks()
    {
        QVERIFY(m_window->write(runTimer, Property::period, std::int32_t(100)));
        // Blocks the thread without running the event loop, while the due times at 100, 200 and
        // 300 ms go by. A timer that queued its ticks would then deliver three in a row.
        QThread::msleep(350);
        QTRY_VERIFY_WITH_TIMEOUT(m_events->count(runTimer) >= 1, 5000);
        const auto first = m_events->of(runTimer).front().at;
        // Runs the loop through the whole span that is counted below.
        QTest::qWait(60);
        const auto ticks = m_events->of(runTimer);
        // Counts the ticks less than 60 ms after the first. The first itself is among them, at a
        // distance of 0, so a result of 1 means that none followed closely.
        int soon = 0;
        for (const auto &tick : ticks)
            soon += tick.at - first < 60;
        QCOMPARE(soon, 1);
        QVERIFY(m_window->write(runTimer, Property::period, std::int32_t(0)));
    }

    void textsReadBackByteForByte_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("property");
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QString>("shown");
        // The properties travel through the table as plain integers and are cast back to Property
        // in the test.
        const auto caption = int(Property::caption);
        const auto content = int(Property::content);
        QTest::newRow("button 取消") << QString::fromUtf8(runButton) << caption
                                     << QByteArray("取消") << QStringLiteral("取消");
        // Qt takes a single & in a button's text as the mark of a shortcut key, so the widget must
        // hold it doubled while the property still reads A&B.
        QTest::newRow("button with &") << QString::fromUtf8(runButton) << caption
                                       << QByteArray("A&B") << QStringLiteral("A&&B");
        QTest::newRow("button empty")
            << QString::fromUtf8(runButton) << caption << QByteArray() << QString();
        QTest::newRow("label progress") << QString::fromUtf8(progressText) << caption
                                        << QByteArray("26/52") << QStringLiteral("26/52");
        // An empty control name addresses the window itself.
        QTest::newRow("window title") << QString() << caption << QByteArray("Tarnel 进行中")
                                      << QStringLiteral("Tarnel 进行中");
        // Blanks at both ends must survive, in the property and in the widget.
        QTest::newRow("edit box blanks")
            << QString::fromUtf8(domainBox) << content << QByteArray("  maker.tarnel.test  ")
            << QStringLiteral("  maker.tarnel.test  ");
        QTest::newRow("edit box Chinese") << QString::fromUtf8(speedBox) << content
                                          << QByteArray(" 十五 ") << QStringLiteral(" 十五 ");
    }
    void textsReadBackByteForByte()
    {
        QFETCH(QString, control);
        QFETCH(int, property);
        QFETCH(QByteArray, utf8);
        QFETCH(QString, shown);
        const auto name = control.toStdString();
        // The table holds UTF-8, but the property is written and compared in GBK. The view takes
        // its length from the array, so an empty text needs no special case.
        const auto text = gbkFromUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        QVERIFY(m_window->write(name, Property(property), text));
        QCOMPARE(std::get<Text>(*m_window->read(name, Property(property))), text);
        auto *widget = widgetOf(name);
        // The class of the widget decides which text is compared. The label row and the window row
        // both reach the last branch.
        if (auto *button = qobject_cast<QPushButton *>(widget))
            QCOMPARE(button->text(), shown);
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            QCOMPARE(edit->text(), shown);
        else
            QCOMPARE(widget->windowTitle(), shown);
    }

    // The domain box's tip gives the ASCII form of an international domain,
    // as a run sends it; the speed box has none.
    void domainBoxTipsTheAsciiForm_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QString>("tip");
        const QString domain = QString::fromUtf8(domainBox);
        // The tip is a fixed Chinese lead-in followed by the converted host. Three different
        // spellings below must all end in this one text.
        const QString sent = QStringLiteral("发送为：xn--fsqu00a.xn--fiqs8s");
        QTest::newRow("international") << domain << QByteArray("例子.中国") << sent;
        QTest::newRow("pasted") << domain << QByteArray(" https://例子.中国/ ") << sent;
        // The full stop 。 separates labels just as the ASCII dot does.
        QTest::newRow("ideographic full stop") << domain << QByteArray("例子。中国") << sent;
        // A domain that is ASCII already is sent as typed, so there is nothing to tell.
        QTest::newRow("ASCII") << domain << QByteArray("www.example.com") << QString();
        // The inner blank keeps this from being a domain, and no tip appears in place of an error.
        QTest::newRow("no domain") << domain << QByteArray("例 子.中国") << QString();
        QTest::newRow("empty") << domain << QByteArray() << QString();
        QTest::newRow("speed box")
            << QString::fromUtf8(speedBox) << QByteArray("例子.中国") << QString();
    }
    void domainBoxTipsTheAsciiForm()
    {
        QFETCH(QString, control);
        QFETCH(QByteArray, utf8);
        QFETCH(QString, tip);
        const auto name = control.toStdString();
        QVERIFY(m_window->write(name, Property::content,
            gbkFromUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())))));
        // No event loop runs between the write and this check, so the tip has to follow the text
        // at once.
        QCOMPARE(widgetOf(name)->toolTip(), tip);
    }

    // The check box shows its caption but takes no new one.
    void checkBoxCaptionStays()
    {
        const auto before = std::get<Text>(*m_window->read(speedCheckBox, Property::caption));
        QCOMPARE(fromGbk(before), QStringLiteral("速度：            秒 (请填写15~30之间的数字)"));
        // The refusal shows in the result of write; the two checks after it make sure that neither
        // the property nor the widget took the text.
        QVERIFY(!m_window->write(speedCheckBox, Property::caption, gbkFromUtf8("快")));
        QCOMPARE(*m_window->read(speedCheckBox, Property::caption), Value(before));
        QCOMPARE(qobject_cast<QCheckBox *>(widgetOf(speedCheckBox))->text(), fromGbk(before));
    }

    // The handler of a click sees the state the click led to.
    void checkBoxTogglesBeforeItsClick_data()
    {
        QTest::addColumn<bool>("bySpaceBar");
        QTest::newRow("mouse") << false;
        QTest::newRow("space bar") << true;
    }
    void checkBoxTogglesBeforeItsClick()
    {
        QFETCH(bool, bySpaceBar);
        auto *checkBox = qobject_cast<QCheckBox *>(widgetOf(speedCheckBox));
        QVERIFY(checkBox);
        // The box starts checked, which is why the loop below expects false first and true second.
        QCOMPARE(m_window->read(speedCheckBox, Property::checked), Value(true));
        std::vector<Value> seen;
        // Reads the property while the click is still being raised, the moment at which a handler
        // would read it. A read after the click would also pass if the toggle came too late.
        m_events->whileRaising([&](const Raised &event) {
            if (event.control == speedCheckBox && event.definitionKey == clickKey)
                seen.push_back(*m_window->read(speedCheckBox, Property::checked));
        });
        for (const bool expected : {false, true}) {
            if (bySpaceBar) {
                checkBox->setFocus(Qt::TabFocusReason);
                // Focus may arrive only after the event loop has run, and the space bar is meant
                // for a focused box.
                QTRY_VERIFY(checkBox->hasFocus());
                QTest::keyClick(checkBox, Qt::Key_Space);
            } else {
                // Clicks near the left edge at half height; without a point, mouseClick would take
                // the centre of the widget.
                QTest::mouseClick(checkBox, Qt::LeftButton, {}, QPoint(8, checkBox->height() / 2));
            }
            // Exactly one more entry for each click: 1 after the first, 2 after the second. A
            // click raised twice would fail here.
            QTRY_COMPARE(int(seen.size()), expected ? 2 : 1);
            QCOMPARE(seen.back(), Value(expected));
        }
    }
};

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
