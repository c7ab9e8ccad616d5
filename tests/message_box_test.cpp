// The program's message boxes under the real window manager (openbox in the
// test's X session): Chinese buttons whatever the locale, a title that the
// frame shows whole, and the history's box above the main window.
#include "app/history_entry.h"
#include "app/message_box.h"
#include "history/history_store.h"
#include "support/box_title.h"
#include "support/window_test_support.h"
#include "ui/window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A box up on the screen, framed and active.
std::unique_ptr<QMessageBox> shownBox(const QString &text, bool dressed)
{
    auto box
        = std::make_unique<QMessageBox>(QMessageBox::NoIcon, u"信息："_s, text, QMessageBox::Ok);
    if (dressed)
        tarnel::app::dressMessageBox(*box);
    box->show();
    if (!tarnel::testing::framedAndActive(*box))
        return nullptr;
    return box;
}

} // namespace

class MessageBoxTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(tarnel::testing::waitForWindowManager()); }

    void buttonsReadChineseUnderTheCLocale()
    {
        QCOMPARE(qgetenv("LC_ALL"), QByteArray("C"));
        QMessageBox box(QMessageBox::NoIcon, u"信息："_s, u"请输入网址。"_s,
            QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        tarnel::app::dressMessageBox(box);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), u"确定"_s);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), u"取消"_s);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), u"是"_s);
        QCOMPARE(box.button(QMessageBox::No)->text(), u"否"_s);
    }

    // The same title in a box that its text makes wide shows it whole; the
    // program's shortest message must show as much of it.
    void titleShowsWholeOnTheShortestMessage()
    {
        const int whole = tarnel::testing::wholeTitlePixels(u"信息："_s);
        QVERIFY(whole > 0);

        for (const QString &text : {u"速度错误。"_s, u"请输入网址。"_s}) {
            const auto box = shownBox(text, true);
            QVERIFY(box);
            const int shown = tarnel::testing::titleTextPixels(*box);
            QVERIFY2(std::abs(shown - whole) * 10 <= whole,
                qPrintable(u"%1 light pixels in the title, %2 when whole"_s.arg(shown).arg(whole)));
        }
    }

    // Without the program's width the frame cuts the title: the measure
    // above tells a cut title from a whole one.
    void undressedShortBoxLosesItsTitle()
    {
        const int whole = tarnel::testing::wholeTitlePixels(u"信息："_s);
        QVERIFY(whole > 0);
        const auto narrow = shownBox(u"速度错误。"_s, false);
        QVERIFY(narrow);
        QVERIFY(std::abs(tarnel::testing::titleTextPixels(*narrow) - whole) * 10 > whole);
    }

    // The history is set aside before the main window is up, as at the
    // program's start: its box comes over the window, active, so that a
    // real Return closes it and starts no run.
    void theHistorysBoxTakesTheReturnMeantForIt()
    {
        const QTemporaryDir folder;
        const QString path = folder.filePath(u"tarnel/history.sqlite"_s);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("not a database\n").repeated(50));
        file.close();
        tarnel::history::HistoryStore store(path);
        tarnel::app::HistoryEntry entry(store);
        QTRY_VERIFY(!store.lastProblem().isEmpty());
        QCoreApplication::processEvents();

        tarnel::testing::RecordingEvents events;
        const auto window = tarnel::testing::showMainWindow(events);
        QVERIFY(window);
        entry.offerOn(window->widget());
        const auto box = [] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == u"historyProblem"_s && widget->isVisible())
                    return widget;
            }
            return static_cast<QWidget *>(nullptr);
        };
        QTRY_VERIFY(box() != nullptr);
        QVERIFY(QTest::qWaitFor([&] { return box()->isActiveWindow(); }, 3000));
        QCOMPARE(QProcess::execute(u"xdotool"_s, {u"key"_s, u"Return"_s}), 0);
        QTRY_VERIFY(box() == nullptr);
        QTest::qWait(200);
        QCOMPARE(events.count(tarnel::ui::names::runButton), 0);
    }
};

int main(int argc, char **argv)
{
    // The box must not take its language from the environment.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    QApplication application(argc, argv);
    MessageBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "message_box_test.moc"
