// The real main window under a window manager: placement, stacking, focus,
// and what assistive technology is told.
#include "support/window_test.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>

namespace {

using namespace tarnel::ui;
using namespace tarnel::ui::names;

// QRect's four-number form takes width and height, as the definition does, not a second corner.
QRect rectOf(const ControlDefinition &entry)
{
    return {entry.rect.left, entry.rect.top, entry.rect.width, entry.rect.height};
}

} // namespace

// Checks the window built from mainWindowDefinition() through the fixture's m_window, m_events and
// widgetOf. Focus and frame geometry depend on the window manager and may settle late, hence the
// QTRY checks.
class MainWindowTest final : public tarnel::testing::WindowTest {
    Q_OBJECT

private Q_SLOTS:
    void controlsSitWhereTheDefinitionPutsThem()
    {
        for (const auto &entry : mainWindowDefinition()) {
            auto *widget = widgetOf(entry.name);
            // Skipped before the null check, so an entry of these kinds may lack a widget without
            // failing the test.
            if (entry.kind() == Kind::window || entry.kind() == Kind::timer) {
                continue;
            }
            QVERIFY2(widget != nullptr, entry.name.data());
            const auto expected = rectOf(entry);
            if (entry.kind() == Kind::hyperLinker) {
                // Grows to the right when its caption needs it, from the same left edge.
                QCOMPARE(widget->pos(), expected.topLeft());
                QCOMPARE(widget->height(), expected.height());
                QVERIFY(widget->width() >= expected.width());
                continue;
            }
            // geometry() is relative to the parent widget, so a control inside the group box is
            // defined relative to the group box, not the window.
            QCOMPARE(widget->geometry(), expected);
        }
        auto *main = m_window->widget();
        auto *group = widgetOf(分组框1);
        // The loop above cannot tell whether a control has the right parent. These three must be
        // children of the group box and, with its offset added, land at these points of the
        // window.
        for (const auto &[name, inWindow] : {std::pair{超级链接框1, QPoint(27, 272)},
                 std::pair{标签2, QPoint(330, 272)}, std::pair{进度条1, QPoint(27, 296)}}) {
            QCOMPARE(widgetOf(name)->parentWidget(), group);
            QCOMPARE(widgetOf(name)->mapTo(main, QPoint(0, 0)), inWindow);
        }
        // The hyperlink's whole caption is drawn.
        auto *link = widgetOf(超级链接框1);
        QVERIFY(
            link->width() >= link->fontMetrics().horizontalAdvance(QStringLiteral("Tarnel软件")));
    }

    void outerFrameIsCentredAndFixed()
    {
        auto *main = m_window->widget();
        // The frame is added by the window manager after the window is shown, so its size is
        // waited for.
        QTRY_COMPARE_WITH_TIMEOUT(
            main->frameGeometry().size(), tarnel::testing::mainWindowOuterSize, 10000);
        // A centred window has this corner only on a screen of the size the tests are run with.
        QTRY_COMPARE_WITH_TIMEOUT(main->frameGeometry().topLeft(), QPoint(291, 197), 10000);
        QVERIFY(main->width() >= 432);
        QVERIFY(main->height() >= 336);
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(main->minimumSize(), main->maximumSize());
        QCOMPARE(main->minimumSize(), main->size());
        QVERIFY(!main->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(main->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QCOMPARE(main->windowTitle(), QStringLiteral("Tarnel外链添加助手"));
    }

    void stackingFollowsTheListOrder_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::newRow("main window") << QString();
        QTest::newRow("group box") << QStringLiteral("分组框1");
    }
    void stackingFollowsTheListOrder()
    {
        QFETCH(QString, parent);
        const auto parentName = parent.toStdString();
        auto *parentWidget = parent.isEmpty() ? m_window->widget() : widgetOf(parentName);
        QList<QWidget *> byDefinition; // from the top down
        // Entries without a widget are left out, since they could never turn up among the parent's
        // children.
        for (const auto index : stackingOrder(mainWindowDefinition(), parentName)) {
            if (auto *widget = widgetOf(mainWindowDefinition()[index].name))
                byDefinition.append(widget);
        }
        QList<QWidget *> shown; // children() runs from the bottom up
        // children() also holds objects that are no controls. Only those found in byDefinition
        // pass, which is what makes the static_cast valid. Prepending turns the order round to run
        // from the top down, and a control missing from this parent makes the lists differ.
        for (auto *child : parentWidget->children()) {
            if (byDefinition.contains(child))
                shown.prepend(static_cast<QWidget *>(child));
        }
        QCOMPARE(shown, byDefinition);
        if (parent.isEmpty()) // the speed box lies on its check box
            QVERIFY(shown.indexOf(widgetOf(编辑框2)) < shown.indexOf(widgetOf(选择框1)));
    }

    // Never in the unseen pane: see window_focus_test for real keys.
    void focusStartsInTheDomainBox() { QCOMPARE(focusedControl(), std::string(编辑框1)); }

    // The pane is never visited; disabled edit boxes are passed over.
    void tabTraversal_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<bool>("editBoxesDisabled");
        QTest::addColumn<QStringList>("visited");
        // The visited names are split at single blanks, so a control's name must not contain one.
        auto row = [](const char *name, bool backwards, bool disabled, const char *visited) {
            QTest::newRow(name) << backwards << disabled << QString::fromUtf8(visited).split(u' ');
        };
        // Starts in 编辑框1 and passes through all four stops, then 按钮1 a second time to show that
        // the round closes.
        row("Tab wraps", false, false, "按钮1 选择框1 编辑框2 编辑框1 按钮1");
        row("Shift+Tab", true, false, "编辑框2 选择框1 按钮1 编辑框1 编辑框2");
        // Starts at 按钮1. With two stops left, forwards and backwards visit the same sequence, so
        // both rows expect the same list.
        row("Tab, edit boxes disabled", false, true, "选择框1 按钮1 选择框1");
        row("Shift+Tab, edit boxes disabled", true, true, "选择框1 按钮1 选择框1");
    }
    void tabTraversal()
    {
        QFETCH(bool, backwards);
        QFETCH(bool, editBoxesDisabled);
        QFETCH(QStringList, visited);
        // Written for every row, so the boxes' state does not depend on how the window starts.
        // Disabling 编辑框1 takes the focus away from it, and the walk must not begin before the
        // focus has settled.
        QVERIFY(m_window->write(编辑框1, Property::disabled, editBoxesDisabled));
        QVERIFY(m_window->write(编辑框2, Property::disabled, editBoxesDisabled));
        // A disabled box gives the focus on to the next control.
        QTRY_COMPARE(focusedControl(), std::string(editBoxesDisabled ? 按钮1 : 编辑框1));
        for (const auto &next : visited) {
            // Qt delivers Shift+Tab as a key of its own, Key_Backtab. The receiver is looked up
            // anew at each step because the previous key moved the focus.
            if (backwards)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QString::fromStdString(focusedControl()), next);
        }
    }

    void keysWithoutMeaningChangeNothing_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("key");
        for (const auto *name : {"编辑框1", "选择框1", "编辑框2"}) {
            const auto control = QString::fromUtf8(name);
            // Two keys for each of three controls, and the Enter row below, make seven rows.
            QTest::addRow("Esc in %s", name) << control << int(Qt::Key_Escape);
            QTest::addRow("F1 in %s", name) << control << int(Qt::Key_F1);
        }
        // Enter in an edit box starts a run (window_focus_test).
        QTest::addRow("Enter in 选择框1") << QStringLiteral("选择框1") << int(Qt::Key_Return);
    }
    void keysWithoutMeaningChangeNothing()
    {
        QFETCH(QString, focused);
        QFETCH(int, key);
        const auto name = focused.toStdString();
        widgetOf(name)->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focusedControl(), name);
        const auto checked = m_window->read(选择框1, Property::checked);
        // Counted only once the focus has arrived, so that events raised by moving it are not
        // blamed on the key.
        const auto raised = m_events->all().size();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // That nothing happens cannot be polled for, as a QTRY check would pass at once. The wait
        // gives a late reaction time to show.
        QTest::qWait(50);
        QVERIFY(m_window->widget()->isVisible());
        QVERIFY(m_window->widget()->isActiveWindow());
        QCOMPARE(focusedControl(), name);
        QCOMPARE(m_window->read(选择框1, Property::checked), checked);
        QCOMPARE(m_events->all().size(), raised);
        // Each visible top-level window adds one. The main window alone gives 1, so a help or
        // message window opened by the key would make it 2.
        int shownWindows = 0;
        for (auto *topLevel : QApplication::topLevelWidgets())
            shownWindows += topLevel->isVisible();
        QCOMPARE(shownWindows, 1);
    }

    void assistiveTechnologyGetsRolesAndNames_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pressable");
        auto row = [](const char *control, QAccessible::Role role, const QString &name,
                       bool pressable = false) {
            QTest::newRow(control) << QString::fromUtf8(control) << int(role) << name << pressable;
        };
        // An edit box has no caption of its own, so it is expected to carry the text beside it:
        // 编辑框1 has the name of 标签1, and 编辑框2 that of 选择框1.
        row("编辑框1", QAccessible::EditableText, QStringLiteral("网址：http://"));
        row("编辑框2", QAccessible::EditableText,
            QStringLiteral("速度： 秒 (请填写15~30之间的数字)"));
        row("超级链接框1", QAccessible::Link, QStringLiteral("Tarnel软件"), true);
        row("图片框1", QAccessible::Link, QStringLiteral("横幅广告"), true);
        row("按钮1", QAccessible::Button, QStringLiteral("开始"), true);
        // The caption's run of twelve blanks is expected as a single blank in the name. The row
        // leaves pressable false: the check box must not offer the press action.
        row("选择框1", QAccessible::CheckBox, QStringLiteral("速度： 秒 (请填写15~30之间的数字)"));
        row("标签1", QAccessible::StaticText, QStringLiteral("网址：http://"));
        row("标签2", QAccessible::StaticText, QStringLiteral("0/52"));
        row("分组框1", QAccessible::Grouping, QStringLiteral("进度"));
        // An empty name here means that the name is not compared, not that it must be empty.
        row("进度条1", QAccessible::ProgressBar, QString());
    }
    void assistiveTechnologyGetsRolesAndNames()
    {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(bool, pressable);
        // Qt keeps and owns the interface, so it is not deleted here.
        auto *accessible = QAccessible::queryAccessibleInterface(widgetOf(control.toStdString()));
        QVERIFY(accessible);
        QCOMPARE(int(accessible->role()), role);
        if (!name.isEmpty())
            QCOMPARE(accessible->text(QAccessible::Name), name);
        auto *actions = accessible->actionInterface();
        // A control without any actions may return no action interface, which counts as not
        // pressable instead of failing.
        const bool canPress = actions != nullptr
            && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
        QCOMPARE(canPress, pressable);
    }

    void explanationIsReadAsStaticText()
    {
        auto *accessible = QAccessible::queryAccessibleInterface(widgetOf(标签3));
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::StaticText);
        QVERIFY(accessible->text(QAccessible::Name).startsWith(QStringLiteral("工作原理：")));
    }

private:
    // The control whose widget holds the keyboard focus, or "?" for none.
    std::string focusedControl() const
    {
        // Returns the first entry, in definition order, whose widget has the focus or contains the
        // widget that has it, which covers controls built of inner widgets. The window is passed
        // over because it contains every other control and would always match. A group box is not,
        // so for a focus inside it the entry listed first wins.
        auto *focus = QApplication::focusWidget();
        for (const auto &entry : mainWindowDefinition()) {
            auto *widget = widgetOf(entry.name);
            if (entry.kind() != Kind::window && widget != nullptr && focus != nullptr
                && (widget == focus || widget->isAncestorOf(focus)))
                return std::string(entry.name);
        }
        return "?";
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
