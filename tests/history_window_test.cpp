// The history window driven for real on a seeded database: its views, a
// wake, copying, export and the addresses it opens; and the main window's
// way into it. Started with --seed <path>, it only fills a database (for the
// accessibility test of `tarnel --history`); with --seed-picture <path>, one
// of plain runs for the picture that tools/screenshot takes.
#include "app/history_entry.h"
#include "history/history_store.h"
#include "history_window/domain_chart.h"
#include "history_window/history_tables.h"
#include "history_window/history_window.h"
#include "support/history_seed.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <set>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// A fixed UTC start gives every run a known time. The view shows local time, so tests convert this
// value before comparing.
const QDateTime firstStart = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);

// Three runs, oldest first and a day apart. example.com appears twice, so the per-domain views
// have something to merge, and the leading = in =other.test gives the export a field that looks
// like a formula. The first run leaves page count and end at the seed's defaults, which the tests
// expect to read as 52 and 完成.
QList<testing::SeedRun> seededRuns()
{
    return {{.domain = u"example.com"_s, .start = firstStart},
        {.domain = u"=other.test"_s,
            .start = firstStart.addDays(1),
            .pages = 20,
            .end = u"cancelled"_s},
        {.domain = u"example.com"_s,
            .start = firstStart.addDays(2),
            .pages = 30,
            .end = u"closed"_s}};
}

// Runs as a user's history shows them, for assets/history.png.
QList<testing::SeedRun> pictureRuns()
{
    return {{.domain = u"example.com"_s, .start = firstStart},
        {.domain = u"example.org"_s, .start = firstStart.addDays(1).addSecs(3600)},
        {.domain = u"example.com"_s,
            .start = firstStart.addDays(2).addSecs(2 * 3600),
            .pages = 30,
            .end = u"cancelled"_s}};
}

// The pages of example.com's runs that link to it or name it.
std::set<int> sightedPages()
{
    // The set is taken from the seed's own outcomes, so the expectation follows the seeding rule.
    // Counting to 52 covers both example.com runs, as the 30 pages of the shorter one are among
    // them.
    std::set<int> pages;
    for (int k = 1; k <= 52; ++k) {
        const proof::Outcome outcome = testing::seedPage(u"example.com"_s, k).outcome;
        if (outcome == proof::Outcome::linked || outcome == proof::Outcome::named)
            pages.insert(k);
    }
    return pages;
}

QString cell(const QTableView *view, int row, int column)
{
    return view->model()->data(view->model()->index(row, column)).toString();
}

// The column under `header`, or -1.
int column(const QTableView *view, const QString &header)
{
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        if (view->model()->headerData(c, Qt::Horizontal).toString() == header)
            return c;
    }
    return -1;
}

QString cell(const QTableView *view, int row, const QString &header)
{
    return cell(view, row, column(view, header));
}

// The column under `header` is whole in the view's sight, unscrolled.
bool inSight(const QTableView *view, const QString &header)
{
    const int c = column(view, header);
    const QHeaderView *columns = view->horizontalHeader();
    return c >= 0 && columns->sectionViewportPosition(c) >= 0
        && columns->sectionViewportPosition(c) + columns->sectionSize(c)
        <= view->viewport()->width();
}

// The rows of an export: the header line, then a line a row.
QList<QByteArray> exportedLines(history_window::HistoryWindow &window, const QString &target)
{
    if (!window.exportCurrentTable(target).isEmpty())
        return {};
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeLast(); // after the last line end
    return lines;
}

// Marks every text of the history window's context, as a translation would
// give it in another language.
class MarkingTranslator final : public QTranslator {
public:
    static constexpr char16_t mark = u'§';
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char * /*disambiguation*/,
        int /*n*/) const override
    {
        if (qstrcmp(context, "HistoryWindow") != 0)
            return {};
        return QChar(mark) + QString::fromUtf8(source);
    }
};

// Records what the window asks the desktop to open.
class OpenedAddresses final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices calls this by its name as a string, so it has to stay a slot that takes one
    // QUrl; renaming it breaks the double-click test without a compile error.
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

class HistoryWindowTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_path = m_folder->filePath(u"tarnel/history.sqlite"_s);
        // The database is filled before the store opens it, so the window's first load already
        // finds the three runs.
        QVERIFY(testing::seedHistory(m_path, seededRuns()));
        m_store = std::make_unique<history::HistoryStore>(m_path);
        m_window = std::make_unique<history_window::HistoryWindow>(*m_store);
        // The spy exists before show(), so a refresh set off by showing the window is not missed.
        // Tests start only after one refresh and can read the tables at once.
        QSignalSpy refreshed(m_window.get(), &history_window::HistoryWindow::refreshed);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!refreshed.isEmpty(), 10000);
    }

    // Runs after a failed test too. The window was built on a reference to the store, so it has to
    // go first.
    void cleanup()
    {
        m_window.reset();
        m_store.reset();
    }

    void runsNewestFirstWithTheirPages()
    {
        QCOMPARE(m_window->windowTitle(), u"运行记录"_s);
        auto *runs = view(u"runs"_s);
        QCOMPARE(runs->model()->rowCount(), 3);
        // How a run ended and why, then its counts, linked first.
        const QStringList headers
            = {u"编号"_s, u"时间"_s, u"网址"_s, u"结果"_s, u"原因"_s, u"链接"_s, u"提及"_s,
                u"显示"_s, u"查询页"_s, u"nofollow"_s, u"速度（秒）"_s, u"服务"_s};
        for (int column = 0; column < headers.size(); ++column)
            QCOMPARE(
                runs->model()->headerData(column, Qt::Horizontal).toString(), headers.at(column));
        QCOMPARE(cell(runs, 0, 2), u"example.com"_s);
        QCOMPARE(cell(runs, 0, u"结果"_s), u"关闭窗口"_s);
        QCOMPARE(cell(runs, 1, u"结果"_s), u"取消"_s);
        QCOMPARE(cell(runs, 2, u"结果"_s), u"完成"_s);
        QCOMPARE(cell(runs, 2, 1), firstStart.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
        QCOMPARE(cell(runs, 2, u"查询页"_s), u"52"_s);
        // A time is read whole.
        QVERIFY(runs->columnWidth(1) >= runs->fontMetrics().horizontalAdvance(cell(runs, 2, 1)));
        QCOMPARE(cell(runs, 2, u"链接"_s), u"7"_s); // every 7th page links
        QCOMPARE(cell(runs, 2, u"服务"_s), u"内置"_s);

        // The newest run is selected; its pages are below it.
        auto *pages = view(u"runPages"_s);
        QCOMPARE(pages->model()->rowCount(), 30);
        // The outcomes and reasons in words, the reason beside the outcome.
        QCOMPARE(column(pages, u"原因"_s), column(pages, u"结果"_s) + 1);
        QCOMPARE(cell(pages, 6, 1), u"已链接"_s);
        QCOMPARE(cell(pages, 6, u"链接"_s), u"http://example.com/"_s);
        QCOMPARE(cell(pages, 2, 1), u"未显示"_s);
        QCOMPARE(cell(pages, 2, u"原因"_s), u"禁止嵌入"_s);
        QCOMPARE(cell(pages, 4, 1), u"提到网址"_s);
        QCOMPARE(cell(pages, 0, 1), u"已显示"_s);

        runs->setCurrentIndex(runs->model()->index(1, 1));
        QCOMPARE(pages->model()->rowCount(), 20);
        QCOMPARE(cell(pages, 0, u"地址"_s), u"https://q1.test/=other.test"_s);
    }

    // At the window's first size a run's reason and its linked count, and a
    // page's outcome and reason, are in sight and as wide as their words: a
    // long domain and a failed run's long reason included.
    void theReasonsAndCountsAreInSight()
    {
        m_window.reset();
        m_store.reset();
        const QString path = m_folder->filePath(u"wide/history.sqlite"_s);
        const QString domain = u"www.a-rather-long-name-for-a-shop.example.com"_s;
        QVERIFY(testing::seedHistory(path,
            {{.domain = domain, .start = firstStart, .pages = 6},
                {.domain = domain,
                    .start = firstStart.addDays(1),
                    .pages = 10,
                    .end = u"failed"_s,
                    .reason = u"无法打开 https://%1/seo/seo.asp：找不到主机。"_s.arg(domain)}}));
        m_store = std::make_unique<history::HistoryStore>(path);
        m_window = std::make_unique<history_window::HistoryWindow>(*m_store);
        QSignalSpy refreshed(m_window.get(), &history_window::HistoryWindow::refreshed);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!refreshed.isEmpty(), 10000);
        QCOMPARE(m_window->size(), QSize(960, 620));

        auto *runs = view(u"runs"_s);
        QCOMPARE(cell(runs, 0, u"结果"_s), u"失败"_s);
        QVERIFY(cell(runs, 0, u"原因"_s).endsWith(u"找不到主机。"_s));
        QVERIFY(inSight(runs, u"原因"_s));
        QVERIFY(inSight(runs, u"链接"_s));
        const QFontMetrics metrics = runs->fontMetrics();
        // Room for a reason's usual words, the whole one in the tooltip.
        QVERIFY(runs->columnWidth(column(runs, u"原因"_s))
            > metrics.horizontalAdvance(u"连接被拒绝，找不到主机"_s));
        QCOMPARE(
            runs->model()->data(runs->model()->index(0, column(runs, u"原因"_s)), Qt::ToolTipRole),
            cell(runs, 0, u"原因"_s));

        auto *pages = view(u"runPages"_s);
        QCOMPARE(pages->model()->rowCount(), 10);
        QCOMPARE(cell(pages, 2, u"原因"_s), u"禁止嵌入"_s);
        QVERIFY(inSight(pages, u"结果"_s));
        QVERIFY(inSight(pages, u"原因"_s));
        QVERIFY(pages->columnWidth(column(pages, u"结果"_s))
            > metrics.horizontalAdvance(u"提到网址"_s));
    }

    // The runs of one domain, or of all; kept as the history is read again.
    void theRunsFilterByDomain()
    {
        auto *filter = m_window->findChild<QComboBox *>(u"runDomain"_s);
        QCOMPARE(filter->accessibleName(), u"只看网址"_s);
        QStringList items;
        for (int i = 0; i < filter->count(); ++i)
            items.append(filter->itemText(i));
        QCOMPARE(items, QStringList({u"全部"_s, u"example.com"_s, u"=other.test"_s}));
        QCOMPARE(filter->currentText(), u"全部"_s);
        auto *runs = view(u"runs"_s);
        auto *pages = view(u"runPages"_s);
        QCOMPARE(runs->model()->rowCount(), 3);

        filter->setFocus();
        QTest::keyClick(filter, Qt::Key_Down);
        QCOMPARE(filter->currentText(), u"example.com"_s);
        QCOMPARE(runs->model()->rowCount(), 2);
        QCOMPARE(cell(runs, 0, u"网址"_s), u"example.com"_s);
        QCOMPARE(cell(runs, 1, u"网址"_s), u"example.com"_s);
        QCOMPARE(cell(runs, 1, u"结果"_s), u"完成"_s);
        QCOMPARE(pages->model()->rowCount(), 30); // the newest of them selected

        filter->setCurrentIndex(filter->findText(u"=other.test"_s));
        QCOMPARE(runs->model()->rowCount(), 1);
        QCOMPARE(cell(runs, 0, u"网址"_s), u"=other.test"_s);
        QCOMPARE(pages->model()->rowCount(), 20);

        QSignalSpy refreshed(m_window.get(), &history_window::HistoryWindow::refreshed);
        m_store->restTemplate(u"https://q1.test/{domain}"_s, QDateTime::currentDateTimeUtc());
        QTRY_VERIFY_WITH_TIMEOUT(!refreshed.isEmpty(), 10000);
        QCOMPARE(filter->currentText(), u"=other.test"_s);
        QCOMPARE(filter->count(), 3);
        QCOMPARE(runs->model()->rowCount(), 1);

        filter->setCurrentIndex(0);
        QCOMPARE(runs->model()->rowCount(), 3);
    }

    // Every text the window shows comes through its table of texts, and so
    // through a translation: the title, tabs, labels, buttons, headers and
    // the words in the cells.
    void everyTextCanBeTranslated()
    {
        m_window.reset();
        MarkingTranslator marking;
        QVERIFY(QCoreApplication::installTranslator(&marking));
        // The store is open: the window reads the history as it is made.
        m_window = std::make_unique<history_window::HistoryWindow>(*m_store);
        m_window->show();
        QCOMPARE(view(u"runs"_s)->model()->rowCount(), 3);
        QStringList unmarked;
        const auto check = [&unmarked](const QString &text) {
            if (!text.isEmpty() && !text.startsWith(MarkingTranslator::mark))
                unmarked.append(text);
        };
        check(m_window->windowTitle());
        auto *tabs = m_window->findChild<QTabWidget *>(u"tabs"_s);
        for (int i = 0; i < tabs->count(); ++i)
            check(tabs->tabText(i));
        for (const QLabel *label : m_window->findChildren<QLabel *>(Qt::FindChildrenRecursively))
            check(label->text());
        for (const QPushButton *button : m_window->findChildren<QPushButton *>()) {
            check(button->text());
            check(button->toolTip());
        }
        for (const QTableView *table : m_window->findChildren<QTableView *>()) {
            check(table->accessibleName());
            for (int c = 0; c < table->model()->columnCount(); ++c)
                check(table->model()->headerData(c, Qt::Horizontal).toString());
        }
        check(m_window->findChild<QComboBox *>(u"runDomain"_s)->itemText(0));
        check(m_window->findChild<QComboBox *>(u"runDomain"_s)->accessibleName());
        check(m_window->findChild<QComboBox *>(u"domains"_s)->accessibleName());
        check(m_window->findChild<history_window::DomainChart *>(u"chart"_s)->accessibleName());
        auto *runs = view(u"runs"_s);
        check(cell(runs, 0, 3)); // how it ended
        check(cell(view(u"runPages"_s), 0, 1)); // the outcome
        check(cell(view(u"runPages"_s), 2, 2)); // the reason
        QCoreApplication::removeTranslator(&marking);
        QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(u" | "_s)));
        m_window.reset();
    }

    void aDomainsPagesAndItsChart()
    {
        m_window->findChild<QTabWidget *>(u"tabs"_s)->setCurrentIndex(1);
        auto *domains = m_window->findChild<QComboBox *>(u"domains"_s);
        QCOMPARE(domains->count(), 2);
        QCOMPARE(domains->currentText(), u"example.com"_s);
        auto *pages = view(u"domainPages"_s);
        QCOMPARE(pages->model()->rowCount(), int(sightedPages().size()));
        for (int row = 0; row < pages->model()->rowCount(); ++row) {
            const QString address = cell(pages, row, 0);
            const int k = address.section(u".test"_s, 0, 0).mid(9).toInt();
            QVERIFY2(sightedPages().contains(k), qPrintable(address));
            // Seen in both runs when the shorter one reached it too.
            QCOMPARE(cell(pages, row, 4), k <= 30 ? u"2"_s : u"1"_s);
            QCOMPARE(cell(pages, row, u"跟随"_s),
                k % 7 != 0 ? QString() : (k % 14 == 0 ? u"否"_s : u"是"_s));
            QCOMPARE(cell(pages, row, 1), k % 7 == 0 ? u"已链接"_s : u"提到网址"_s);
            QCOMPARE(cell(pages, row, u"能否收录"_s),
                k % 21 == 0 ? u"不可收录（robots.txt 不允许抓取）"_s : u"可收录"_s);
        }
        // The ladder's columns in its order, and its line above the table:
        // linked 7, 14, 21, ..., 49; followed the odd ones; 21 not indexable.
        const QStringList ladder = {u"链接"_s, u"跟随"_s, u"能否收录"_s, u"搜索引擎记录"_s};
        for (int rung = 1; rung < ladder.size(); ++rung)
            QCOMPARE(column(pages, ladder.at(rung)), column(pages, ladder.at(rung - 1)) + 1);
        auto *line = m_window->findChild<QLabel *>(u"domainLadder"_s);
        QVERIFY(line && line->isVisible());
        QCOMPARE(line->text(), u"16 页：7 链接，4 跟随，3 可收录，0 已被搜索引擎记录"_s);
        // What such links are worth, said once.
        auto *note = m_window->findChild<QLabel *>(u"domainPagesNote"_s);
        QVERIFY(note && note->isVisible());
        QVERIFY(note->text().contains(u"链接方案"_s));
        QVERIFY(note->text().contains(u"nofollow、ugc 和 sponsored 只是"_s));
        auto *chart = m_window->findChild<history_window::DomainChart *>(u"chart"_s);
        QCOMPARE(chart->runs().size(), 2);
        QCOMPARE(chart->runs().at(0).linked, 7);
        QCOMPARE(chart->runs().at(1).linked, 4);
        QVERIFY(chart->accessibleDescription().contains(u"链接 7"_s));

        domains->setCurrentText(u"=other.test"_s);
        QCOMPARE(chart->runs().size(), 1);
        QVERIFY(pages->model()->rowCount() > 0);
        QCOMPARE(cell(pages, 0, 0).left(21), u"https://q"_s + cell(pages, 0, 0).mid(9, 12));
    }

    // Exports imported through the window's box: each of a domain's pages
    // and each query page line says whether an engine has seen its link.
    void anImportShowsWhatTheEnginesRecorded()
    {
        const auto rowOf = [](const QTableView *table, const QString &text) {
            for (int r = 0; r < table->model()->rowCount(); ++r) {
                if (cell(table, r, 0) == text)
                    return r;
            }
            return -1;
        };
        const auto recorded = [&rowOf](const QTableView *table, const QString &text) {
            return cell(table, rowOf(table, text), u"搜索引擎记录"_s);
        };
        const auto page = [](int k) { return u"https://q%1.test/example.com"_s.arg(k); };
        const auto line = [](int k) { return u"https://q%1.test/{domain}"_s.arg(k); };
        auto *tabs = m_window->findChild<QTabWidget *>(u"tabs"_s);
        tabs->setCurrentIndex(1);
        auto *pages = view(u"domainPages"_s);
        auto *templates = view(u"templates"_s);
        QCOMPARE(recorded(pages, page(7)), u"未被记录"_s);

        QSignalSpy imported(m_window.get(), &history_window::HistoryWindow::linksImported);
        auto *button = m_window->findChild<QPushButton *>(u"importLinks"_s);
        QCOMPARE(button->text(), u"导入搜索引擎外链数据…"_s);
        const auto importThroughTheBox = [this, button](const QString &name) {
            QTest::mouseClick(button, Qt::LeftButton);
            QDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = m_window->findChild<QDialog *>(u"importDialog"_s)) != nullptr);
            QTRY_VERIFY(dialog->isVisible());
            dialog->findChild<QLineEdit *>(u"importPath"_s)
                ->setText(QStringLiteral(TARNEL_TEST_DATA "/link-exports/") + name);
            const auto buttons = dialog->findChildren<QPushButton *>();
            const auto ok = std::find_if(buttons.begin(), buttons.end(),
                [](QPushButton *b) { return b->text() == u"导入"_s; });
            QVERIFY(ok != buttons.end());
            QTest::mouseClick(*ok, Qt::LeftButton);
            QTRY_VERIFY(m_window->findChild<QDialog *>(u"importDialog"_s) == nullptr);
        };
        importThroughTheBox(u"google-latest-links.csv"_s);
        QTRY_COMPARE_WITH_TIMEOUT(imported.size(), 1, 10000);
        const QString status = m_window->findChild<QLabel *>(u"status"_s)->text();
        QVERIFY2(status.contains(u"读到 4 条外链"_s), qPrintable(status));
        QCOMPARE(recorded(pages, page(7)), u"Google 已记录（2024-03-01）"_s);
        QCOMPARE(recorded(pages, page(14)), u"Google 已记录（2024-02-20）"_s);
        // Page 7's link is followed and its page indexable; 14's is nofollow.
        auto *ladder = m_window->findChild<QLabel *>(u"domainLadder"_s);
        QCOMPARE(
            ladder->text(), u"16 页：7 链接，4 跟随，3 可收录，1 已被搜索引擎记录（Google 1）"_s);
        QCOMPARE(recorded(pages, page(10)), u"未被记录"_s);
        QCOMPARE(recorded(templates, line(3)), u"Google 已记录同一网站（2024-01-05）"_s);
        QCOMPARE(recorded(templates, line(1)), u"未被记录"_s);

        m_window->importLinkFile(
            QStringLiteral(TARNEL_TEST_DATA "/link-exports/bing-inbound-links.csv"));
        QTRY_COMPARE_WITH_TIMEOUT(imported.size(), 2, 10000);
        QCOMPARE(recorded(pages, page(49)), u"Bing 已记录"_s);
        QCOMPARE(recorded(templates, line(7)), u"Google 已记录（2024-03-01）"_s);
        QCOMPARE(ladder->text(),
            u"16 页：7 链接，4 跟随，3 可收录，2 已被搜索引擎记录（Google 1、Bing 1）"_s);

        // A file refused says why, and the tables stay as they were.
        importThroughTheBox(u"refused-binary.csv"_s);
        QTRY_COMPARE_WITH_TIMEOUT(imported.size(), 3, 10000);
        QVERIFY(imported.last().at(0).toString().contains(u"未导入"_s));
        QCOMPARE(recorded(pages, page(49)), u"Bing 已记录"_s);
    }

    void aRestingTemplateIsWoken()
    {
        // Page 3 of each seeded run comes from this template and was not shown, which explains the
        // three results checked below.
        const QString line = u"https://q3.test/{domain}"_s;
        // An end 14 days ahead keeps the template resting for the whole test. The spy is made
        // after this call, so the test relies on the refresh arriving later, through the event
        // loop.
        m_store->restTemplate(line, QDateTime::currentDateTimeUtc().addDays(14));
        QSignalSpy refreshed(m_window.get(), &history_window::HistoryWindow::refreshed);
        QTRY_VERIFY_WITH_TIMEOUT(!refreshed.isEmpty(), 10000);
        m_window->findChild<QTabWidget *>(u"tabs"_s)->setCurrentIndex(2);
        auto *templates = view(u"templates"_s);
        int row = -1;
        // The row is looked up by its text, so the test does not depend on how the table is
        // sorted.
        for (int r = 0; r < templates->model()->rowCount(); ++r) {
            if (cell(templates, r, 0) == line)
                row = r;
        }
        QVERIFY(row >= 0);
        QVERIFY(cell(templates, row, 1).startsWith(u"休息到 "_s));
        QCOMPARE(cell(templates, row, 2), u"未显示、未显示、未显示"_s); // one a run
        QCOMPARE(cell(templates, row, 3), u"3"_s);
        auto *wake = m_window->findChild<QPushButton *>(u"wake"_s);
        // The button stays disabled until a template is selected.
        QVERIFY(!wake->isEnabled());
        templates->setCurrentIndex(templates->model()->index(row, 0));
        QVERIFY(wake->isEnabled());
        // Drops the earlier refreshes, so the wait after the click can only be met by a new one.
        refreshed.clear();
        QTest::mouseClick(wake, Qt::LeftButton);
        // value() returns an empty state for an unknown template, whose restingUntil would be
        // invalid as well. Waiting for a valid wokenAt first proves that the entry exists and
        // makes the next check meaningful.
        QTRY_VERIFY(m_store->templateStates().value(line).wokenAt.isValid());
        QVERIFY(!m_store->templateStates().value(line).restingUntil.isValid());
        QTRY_VERIFY_WITH_TIMEOUT(!refreshed.isEmpty(), 10000);
        QCOMPARE(cell(templates, row, 1), u"否"_s);
    }

    // The line whose page robots.txt kept out in both runs can never count:
    // the tab says so, and it is woken as a resting line is.
    void aLineThatCanNeverCountIsMarkedAndWoken()
    {
        const QString line = u"https://q21.test/{domain}"_s;
        m_window->findChild<QTabWidget *>(u"tabs"_s)->setCurrentIndex(2);
        auto *templates = view(u"templates"_s);
        const int last = templates->model()->columnCount() - 1;
        QCOMPARE(templates->model()->headerData(last, Qt::Horizontal).toString(), u"不会计入"_s);
        int row = -1;
        for (int r = 0; r < templates->model()->rowCount(); ++r) {
            if (cell(templates, r, 0) == line)
                row = r;
            else
                QCOMPARE(cell(templates, r, last), QString());
        }
        QVERIFY(row >= 0);
        QVERIFY2(cell(templates, row, last).startsWith(u"robots.txt 不允许任何爬虫抓取"_s),
            qPrintable(cell(templates, row, last)));
        QCOMPARE(cell(templates, row, 1), u"否"_s); // no rest of its own
        auto *wake = m_window->findChild<QPushButton *>(u"wake"_s);
        templates->setCurrentIndex(templates->model()->index(row, 0));
        QVERIFY(wake->isEnabled());
        QSignalSpy refreshed(m_window.get(), &history_window::HistoryWindow::refreshed);
        QTest::mouseClick(wake, Qt::LeftButton);
        QTRY_VERIFY(m_store->templateStates().value(line).wokenAt.isValid());
        QTRY_VERIFY_WITH_TIMEOUT(!refreshed.isEmpty(), 10000);
        QCOMPARE(cell(templates, row, last), QString());
    }

    void selectedRowsCopyAsText()
    {
        auto *runs = view(u"runs"_s);
        runs->setFocus();
        runs->selectRow(0);
        // Shift+Down extends the selection from row 0 to rows 0 and 1.
        QTest::keyClick(runs, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(runs->selectionModel()->selectedRows().size(), 2);
        QTest::keyClick(runs, Qt::Key_C, Qt::ControlModifier);
        // The X server takes the clipboard's ownership in its own time.
        QTRY_COMPARE(QGuiApplication::clipboard()->text().count(u'\n'), 1);
        const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
        // One field for each of the 12 columns, split by tabs. The domain is copied as it is,
        // without the apostrophe that the CSV export puts before it.
        QCOMPARE(lines.at(0).split(u'\t').size(), 12);
        QCOMPARE(lines.at(1).split(u'\t').at(2), u"=other.test"_s);
    }

    void theViewExportsAsCsv()
    {
        QTest::mouseClick(m_window->findChild<QPushButton *>(u"export"_s), Qt::LeftButton);
        QDialog *dialog = nullptr;
        // The assignment sits inside the condition, so each retry searches again until the dialog
        // exists.
        QTRY_VERIFY((dialog = m_window->findChild<QDialog *>(u"exportDialog"_s)) != nullptr);
        QTRY_VERIFY(dialog->isVisible());
        const QString target = m_folder->filePath(u"runs.csv"_s);
        dialog->findChild<QLineEdit *>(u"exportPath"_s)->setText(target);
        // The save button is found by its label, so a change to that text has to be made here too.
        const auto buttons = dialog->findChildren<QPushButton *>();
        const auto save = std::find_if(buttons.begin(), buttons.end(),
            [](QPushButton *button) { return button->text() == u"保存"_s; });
        QVERIFY(save != buttons.end());
        QTest::mouseClick(*save, Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(target));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The three bytes are the UTF-8 byte order mark, which tells spreadsheet programs how to
        // read the Chinese headers.
        QVERIFY(lines.at(0).startsWith("\xEF\xBB\xBF"
                                       "编号,时间,网址,"));
        QCOMPARE(lines.size(), 5); // header, 3 runs, the last line end
        // A field that a spreadsheet would take for a formula stays text.
        QVERIFY(lines.at(2).contains(",'=other.test,"));
        QVERIFY(m_window->findChild<QLabel *>(u"status"_s)->text().startsWith(u"已导出到"_s));
    }

    void aDoubleClickOpensTheAddress()
    {
        OpenedAddresses opened;
        QDesktopServices::setUrlHandler(u"https"_s, &opened, "open");
        auto *pages = view(u"runPages"_s);
        const QRect cellRect
            = pages->visualRect(pages->model()->index(0, column(pages, u"地址"_s)));
        QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, cellRect.center());
        QTest::mouseDClick(pages->viewport(), Qt::LeftButton, {}, cellRect.center());
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QCOMPARE(opened.urls, QList<QUrl>({QUrl(u"https://q1.test/example.com"_s)}));
    }

    // The main window keeps its controls; its context menu and Ctrl+H open
    // the one history window.
    void theMainWindowOpensIt()
    {
        QWidget main;
        auto *child = new QPushButton(u"开始"_s, &main);
        app::HistoryEntry entry(*m_store);
        entry.offerOn(&main);
        main.show();
        // Keyboard shortcuts need an active window, so being exposed is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QCOMPARE(main.contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(main.actions().size(), 1);
        QCOMPARE(main.actions().at(0)->text(), u"运行记录…"_s);
        QCOMPARE(main.children().size(), 2); // the button and the action, nothing else
        // The key goes to the child button, which shows that the shortcut works while a control
        // inside the window receives the keys.
        QTest::keyClick(child, Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(entry.window() != nullptr && entry.window()->isVisible());
        QCOMPARE(entry.window()->windowTitle(), u"运行记录"_s);
        auto *opened = entry.window();
        main.actions().at(0)->trigger();
        // The second opening, this time through the menu action, has to give the same window
        // object.
        QCOMPARE(entry.window(), opened);
    }

    // A history that had to be set aside is told once, in a box that stops
    // nothing.
    void aBrokenHistoryIsToldOnce()
    {
        const QString path = m_folder->filePath(u"broken/history.sqlite"_s);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("not a database\n").repeated(50));
        file.close();
        history::HistoryStore store(path);
        app::HistoryEntry entry(store);
        QTRY_VERIFY(store.isReady());
        QWidget main;
        main.show();
        // The box waits for the main window it goes over.
        entry.offerOn(&main);
        const auto boxes = [] {
            QList<QMessageBox *> shown;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == u"historyProblem"_s && widget->isVisible())
                    shown.append(qobject_cast<QMessageBox *>(widget));
            }
            return shown;
        };
        QTRY_COMPARE(boxes().size(), 1);
        QMessageBox *box = boxes().at(0);
        QCOMPARE(box->windowTitle(), u"运行记录"_s);
        QVERIFY(box->text().contains(u"已移到"_s));
        QVERIFY(!box->isModal());
        QCOMPARE(box->parentWidget(), &main);
        const int run = store.startRun({.time = QDateTime::currentDateTimeUtc(),
            .domain = u"a.test"_s,
            .service = u"built-in"_s});
        store.addPage(run, testing::seedPage(u"a.test"_s, 1));
        QVERIFY(store.flush(10000));
        QTest::qWait(50);
        QCOMPARE(boxes().size(), 1);
        box->close();
    }

    // Many runs come in as the view scrolls, each once, newest first; an
    // export and a reading again after a write keep every row read.
    void manyRunsAreReadOnAsTheyScroll()
    {
        m_window.reset();
        m_store.reset();
        const QString path = m_folder->filePath(u"many/history.sqlite"_s);
        QList<testing::SeedRun> runs;
        // Two runs a second: rows of one time meet at the end of a batch.
        for (int i = 0; i < 600; ++i)
            runs.append({.domain = u"a.test"_s, .start = firstStart.addSecs(i / 2), .pages = 1});
        QVERIFY(testing::seedHistory(path, runs));
        m_store = std::make_unique<history::HistoryStore>(path);
        m_window = std::make_unique<history_window::HistoryWindow>(*m_store);
        QSignalSpy refreshed(m_window.get(), &history_window::HistoryWindow::refreshed);
        m_window->show();
        QTRY_VERIFY_WITH_TIMEOUT(!refreshed.isEmpty(), 10000);
        auto *runsView = view(u"runs"_s);
        const int first = runsView->model()->rowCount();
        QVERIFY(first > 0 && first < 600);
        runsView->scrollToBottom();
        QTRY_VERIFY(runsView->model()->rowCount() > first);

        const QList<QByteArray> lines = exportedLines(*m_window, m_folder->filePath(u"many.csv"_s));
        QCOMPARE(lines.size(), 601); // header, 600 runs
        for (int row = 1; row <= 600; ++row)
            QCOMPARE(lines.at(row).split(',').at(0), QByteArray::number(601 - row));

        refreshed.clear();
        m_store->restTemplate(u"https://q1.test/{domain}"_s, QDateTime::currentDateTimeUtc());
        QTRY_VERIFY_WITH_TIMEOUT(!refreshed.isEmpty(), 10000);
        QCOMPARE(runsView->model()->rowCount(), 600);

        // One domain's runs read on the same way.
        auto *filter = m_window->findChild<QComboBox *>(u"runDomain"_s);
        filter->setCurrentIndex(filter->findText(u"a.test"_s));
        QCOMPARE(runsView->model()->rowCount(), first);
        runsView->scrollToBottom();
        QTRY_VERIFY(runsView->model()->rowCount() > first);
        const QList<QByteArray> ofOne
            = exportedLines(*m_window, m_folder->filePath(u"many-a.csv"_s));
        QCOMPARE(ofOne.size(), 601);
        for (int row = 1; row <= 600; ++row)
            QCOMPARE(ofOne.at(row).split(',').at(0), QByteArray::number(601 - row));
    }

    // A run asked for is selected and scrolled to, from another tab, past the
    // rows read so far and past another domain's filter, as soon as the
    // history has written it.
    void aRunAskedForIsSelectedAndInSight()
    {
        m_window.reset();
        m_store.reset();
        const QString path = m_folder->filePath(u"asked/history.sqlite"_s);
        QList<testing::SeedRun> runs;
        for (int i = 0; i < 600; ++i)
            runs.append({.domain = u"a.test"_s, .start = firstStart.addSecs(i), .pages = 1});
        QVERIFY(testing::seedHistory(path, runs));
        m_store = std::make_unique<history::HistoryStore>(path);
        m_window = std::make_unique<history_window::HistoryWindow>(*m_store);
        QSignalSpy refreshed(m_window.get(), &history_window::HistoryWindow::refreshed);
        m_window->show();
        QTRY_VERIFY_WITH_TIMEOUT(!refreshed.isEmpty(), 10000);
        auto *filter = m_window->findChild<QComboBox *>(u"runDomain"_s);
        filter->setCurrentIndex(filter->findText(u"a.test"_s));
        auto *tabs = m_window->findChild<QTabWidget *>(u"tabs"_s);
        tabs->setCurrentIndex(2);

        // Older than every other run: the last row of all.
        const int asked = m_store->startRun({.time = firstStart.addDays(-1),
            .domain = u"b.test"_s,
            .speed = 15,
            .service = u"built-in"_s});
        m_window->selectRun(asked);
        auto *runsView = view(u"runs"_s);
        QTRY_COMPARE(filter->currentIndex(), 0);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(runsView->currentIndex().row(), 600);
        QCOMPARE(runsView->model()->rowCount(), 601);
        QCOMPARE(cell(runsView, 600, 2), u"b.test"_s);
        QCOMPARE(runsView->selectionModel()->selectedRows().size(), 1);
        QTRY_VERIFY(
            runsView->viewport()->rect().contains(runsView->visualRect(runsView->currentIndex())));
    }

private:
    QTableView *view(const QString &name) const { return m_window->findChild<QTableView *>(name); }

    // Members are destroyed in reverse order, so the window goes before the store and the store
    // before its folder.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
    std::unique_ptr<history::HistoryStore> m_store;
    std::unique_ptr<history_window::HistoryWindow> m_window;
};

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"--seed"_s)
        return testing::seedHistory(arguments.at(2), seededRuns()) ? 0 : 1;
    if (arguments.size() == 3 && arguments.at(1) == u"--seed-picture"_s)
        return testing::seedHistory(arguments.at(2), pictureRuns()) ? 0 : 1;
    HistoryWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "history_window_test.moc"
