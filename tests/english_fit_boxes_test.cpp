// The program's boxes in English (TARNEL_LANGUAGE=en) and in Chinese, under
// the test's window manager: the "信息：" and "错误" boxes of the frame, the
// run's result box and the box that says the history was set aside. Each
// text in them fits its label or button, and the frame shows the title whole.
#include "app/frame.h"
#include "app/history_entry.h"
#include "app/run_result_box.h"
#include "history/history_store.h"
#include "run/texts.h"
#include "services/program_services.h"
#include "support/box_title.h"
#include "support/text_fit.h"
#include "support/window_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using namespace tarnel;

namespace {

// What was measured, held by value because a modal box is closed before its findings are checked.
// The defaults count as a failure: a box that never came leaves framed false.
struct Seen {
    bool framed = false;
    QString title;
    QStringList cuts;
    int titlePixels = 0;
};

// Measures only a box that is framed and active. Otherwise cuts stays empty, which looks like a
// good fit, so framed has to be checked before the rest.
Seen look(QWidget &box)
{
    Seen seen{.framed = testing::framedAndActive(box), .title = box.windowTitle(), .cuts = {}};
    if (seen.framed) {
        seen.cuts = testing::cutTexts(box);
        seen.titlePixels = testing::titleTextPixels(box);
    }
    return seen;
}

// What `open` shows in its own modal box (it returns when the box is closed).
Seen lookAtModalBox(const std::function<void()> &open)
{
    Seen seen;
    // Queued before open() is called, because open() blocks in the box's own event loop and the
    // timer fires inside that loop. So open must not return before its box has been closed: the
    // lambda writes to this function's local.
    QTimer::singleShot(0, [&seen] {
        QWidget *box = nullptr;
        if (!QTest::qWaitFor(
                [&box] { return (box = QApplication::activeModalWidget()) != nullptr; }, 5000))
            return;
        // Measured while the box is still on screen; reject then ends its loop and lets open()
        // return. The modal widget has to be a QDialog, as a QMessageBox is.
        seen = look(*box);
        qobject_cast<QDialog *>(box)->reject();
    });
    open();
    return seen;
}

// For boxes that leave the caller running. Hidden widgets are passed over, so a closed box that
// still exists is not taken for a new one; null means not there yet, which lets a caller poll.
QWidget *topLevelNamed(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

class EnglishFitBoxesTest final : public QObject {
    Q_OBJECT

    static void languages()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::newRow("en") << QByteArray("en");
        QTest::newRow("zh_CN") << QByteArray("zh_CN");
    }

    // A failed check here returns from this helper only, not from the test that called it. framed
    // comes first since the other fields are filled only when it is true.
    static void verifyFits(const Seen &seen)
    {
        QVERIFY(seen.framed);
        QVERIFY2(seen.cuts.isEmpty(), qPrintable(seen.cuts.join(u'\n')));
        const int whole = testing::wholeTitlePixels(seen.title);
        QVERIFY2(testing::showsWholeTitle(seen.titlePixels, whole),
            qPrintable(u"\"%1\": %2 light pixels in the title, %3 when whole"_s.arg(seen.title)
                           .arg(seen.titlePixels)
                           .arg(whole)));
    }

private Q_SLOTS:
    // When this fails, Qt Test runs none of the test functions, whose checks need a window
    // manager's frame and title bar.
    void initTestCase() { QVERIFY(testing::waitForWindowManager()); }

    void frameBoxesFit_data() { languages(); }

    // Every message 开始 can refuse a run with, the shortest first, and the
    // fatal error's box.
    void frameBoxesFit()
    {
        QFETCH(QByteArray, language);
        // Set before any frame is built, so that its texts are made in the row's language.
        testing::useLanguage(language.constData());
        for (const ui::Words &words : {run::texts::wrongSpeed, run::texts::enterDomain,
                 run::texts::enterSpeed, run::texts::notADomain, run::texts::domainInUse,
                 run::texts::cannotListen, run::texts::offline}) {
            // A fresh frame for each message, so no box inherits anything from the one before.
            app::Frame frame(app::standardHandlers());
            const Seen seen = lookAtModalBox([&] { frame.showMessage(frame.say(words)); });
            verifyFits(seen);
            // verifyFits returns here even after a failure; without this check the loop would go
            // on to open the remaining boxes.
            if (QTest::currentTestFailed())
                return;
        }
        // A window template that cannot be read ends the start in the "错误" box.
        app::Frame frame(app::standardHandlers());
        // run() comes back only once its box is rejected, so the exit code is compared inside the
        // lambda, after the box has been measured.
        verifyFits(lookAtModalBox([&] { QCOMPARE(frame.run(nullptr, {}), app::exitCodeFatal); }));
    }

    void resultBoxFits_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<ui::RunOutcome>("outcome");
        QTest::addColumn<proof::RunCounts>("counts");
        QTest::addColumn<QString>("reason");
        // The counts add up: 40 shown and 12 not shown make the 52 requested. In the second set 4
        // shown, 20 not shown and 6 unknown make 30, and the counts left out keep their defaults.
        const proof::RunCounts linked{
            .requested = 52, .shown = 40, .named = 9, .linked = 7, .nofollow = 3, .notShown = 12};
        const proof::RunCounts none{.requested = 30, .shown = 4, .notShown = 20, .unknown = 6};
        for (const QByteArray &language : {QByteArray("en"), QByteArray("zh_CN")}) {
            QTest::addRow("%s, completed", language.constData())
                << language << ui::RunOutcome::completed << linked << QString();
            QTest::addRow("%s, cancelled with no link", language.constData())
                << language << ui::RunOutcome::cancelled << none << u"timed out"_s;
        }
    }

    void resultBoxFits()
    {
        QFETCH(QByteArray, language);
        QFETCH(ui::RunOutcome, outcome);
        QFETCH(proof::RunCounts, counts);
        QFETCH(QString, reason);
        testing::useLanguage(language.constData());
        // Declared first and so destroyed last: the store is gone before its folder is removed. In
        // the same way results goes before the window its lambda refers to.
        const QTemporaryDir folder;
        history::HistoryStore store(folder.filePath(u"history.sqlite"_s));
        app::HistoryEntry entry(store);
        services::ProgramServices services("seo.tarnel.test");
        QWidget window;
        window.resize(442, 373);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        app::RunResultBox results(services, entry, [&window] { return &window; });
        // The signal is emitted by hand, so no run is needed, but results must already exist to
        // hear it. The box has to be there as soon as the emit returns; nothing waits for it.
        Q_EMIT services.runEnded(u"www.example-shop.com"_s, outcome, {}, counts, 1,
            {.reason = reason.toStdString(), .pages = 20}, 0);
        QVERIFY(results.box() != nullptr);
        verifyFits(look(*results.box()));
        results.box()->close();
    }

    void historyProblemBoxFits_data() { languages(); }

    // The history's file is no database: it is set aside, and a box says so.
    void historyProblemBoxFits()
    {
        QFETCH(QByteArray, language);
        testing::useLanguage(language.constData());
        const QTemporaryDir folder;
        const QString path = folder.filePath(u"tarnel/history.sqlite"_s);
        // Opening a QFile for writing makes the file but not its folder.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 15 bytes 50 times over give 750, well past SQLite's 100-byte header. An empty file would
        // not do, as SQLite takes that for a new database.
        file.write(QByteArray("not a database\n").repeated(50));
        // Closed before the store opens the same path, so that all the bytes are on disk by then.
        file.close();
        history::HistoryStore store(path);
        app::HistoryEntry entry(store);
        // Polled, since the problem may be known only some time after the store is built; offerOn
        // is called once there is one to tell.
        QTRY_VERIFY(!store.lastProblem().isEmpty());
        QWidget window;
        window.resize(442, 373);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        entry.offerOn(&window);
        QTRY_VERIFY(topLevelNamed(u"historyProblem"_s) != nullptr);
        QWidget *box = topLevelNamed(u"historyProblem"_s);
        verifyFits(look(*box));
        box->close();
    }
};

int main(int argc, char **argv)
{
    // Set before QApplication is built, which takes up the locale from the environment. LC_ALL
    // outranks LANG and the other LC_ variables, so the machine's own settings do not sway the
    // result.
    qputenv("LC_ALL", "C");
    QApplication application(argc, argv);
    EnglishFitBoxesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "english_fit_boxes_test.moc"
