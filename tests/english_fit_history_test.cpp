// The history window in English (TARNEL_LANGUAGE=en) and in Chinese, at its
// first size on a seeded history: in each tab, and in the import and export
// boxes, every label, button, tab title and column header fits its room.
// The columns are fitted to their rows and headers when the rows come, so
// each header is whole at that size too; a cell's text may be cut, its
// tooltip holds it whole.
#include "history/history_store.h"
#include "history_window/history_window.h"
#include "support/box_title.h"
#include "support/history_seed.h"
#include "support/text_fit.h"
#include "support/window_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tarnel;

namespace {

const QDateTime firstStart = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);

// Runs of every end, one with a reason, of two domains.
QList<testing::SeedRun> seededRuns()
{
    return {{.domain = u"example.com"_s, .start = firstStart},
        {.domain = u"shop.example-store.test"_s,
            .start = firstStart.addDays(1),
            .pages = 20,
            .end = u"cancelled"_s},
        {.domain = u"example.com"_s,
            .start = firstStart.addDays(2),
            .pages = 30,
            .end = u"failed"_s,
            .reason = u"timed out"_s},
        {.domain = u"example.com"_s,
            .start = firstStart.addDays(3),
            .pages = 10,
            .end = u"closed"_s}};
}

QString inTab(const QTabWidget &tabs, const QStringList &cuts)
{
    return tabs.tabText(tabs.currentIndex()) + u":\n"_s + cuts.join(u'\n');
}

} // namespace

class EnglishFitHistoryTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(testing::waitForWindowManager()); }

    void init()
    {
        QFETCH(QByteArray, language);
        testing::useLanguage(language.constData());
        m_folder = std::make_unique<QTemporaryDir>();
        const QString path = m_folder->filePath(u"tarnel/history.sqlite"_s);
        QVERIFY(testing::seedHistory(path, seededRuns()));
        m_store = std::make_unique<history::HistoryStore>(path);
        m_window = std::make_unique<history_window::HistoryWindow>(*m_store);
        QSignalSpy refreshed(m_window.get(), &history_window::HistoryWindow::refreshed);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!refreshed.isEmpty(), 10000);
        // The pages an import finds recorded, and its report in the status line.
        QSignalSpy imported(m_window.get(), &history_window::HistoryWindow::linksImported);
        m_window->importLinkFile(
            QStringLiteral(TARNEL_TEST_DATA "/link-exports/google-latest-links.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(!imported.isEmpty(), 10000);
    }

    void cleanup()
    {
        m_window.reset();
        m_store.reset();
        m_folder.reset();
    }

    void tabsFit_data() { languages(); }

    void tabsFit()
    {
        auto *tabs = m_window->findChild<QTabWidget *>(u"tabs"_s);
        QVERIFY(tabs != nullptr);
        QCOMPARE(tabs->count(), 3);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            // The templates tab's button is in sight whether or not it can wake.
            if (auto *table = tabs->currentWidget()->findChild<QTableView *>(u"templates"_s))
                table->selectRow(0);
            QTest::qWait(50);
            const QStringList cuts = testing::cutTexts(*m_window);
            QVERIFY2(cuts.isEmpty(), qPrintable(inTab(*tabs, cuts)));
        }
        QCOMPARE(m_window->size(), QSize(960, 620));
    }

    void boxesFit_data() { languages(); }

    // The import and export boxes, opened by their buttons.
    void boxesFit()
    {
        for (const QString &name : {u"importLinks"_s, u"export"_s}) {
            auto *button = m_window->findChild<QPushButton *>(name);
            QVERIFY(button != nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            QDialog *dialog = nullptr;
            QTRY_VERIFY(
                (dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) != nullptr);
            QVERIFY(testing::framedAndActive(*dialog));
            const QStringList cuts = testing::cutTexts(*dialog);
            QVERIFY2(
                cuts.isEmpty(), qPrintable(dialog->windowTitle() + u":\n"_s + cuts.join(u'\n')));
            const int shown = testing::titleTextPixels(*dialog);
            const int whole = testing::wholeTitlePixels(dialog->windowTitle());
            QVERIFY2(testing::showsWholeTitle(shown, whole),
                qPrintable(u"\"%1\": %2 light pixels in the title, %3 when whole"_s
                               .arg(dialog->windowTitle())
                               .arg(shown)
                               .arg(whole)));
            dialog->reject();
            QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        }
    }

private:
    static void languages()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::newRow("en") << QByteArray("en");
        QTest::newRow("zh_CN") << QByteArray("zh_CN");
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<history::HistoryStore> m_store;
    std::unique_ptr<history_window::HistoryWindow> m_window;
};

int main(int argc, char **argv)
{
    qputenv("LC_ALL", "C");
    QApplication application(argc, argv);
    EnglishFitHistoryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "english_fit_history_test.moc"
