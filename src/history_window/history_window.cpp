/*
 * Shows the run history in three tabs of tables, read over a database connection of the window's
 * own, while changes go through the store. Once the store is ready, connectDatabase() opens that
 * connection and calls refresh(), which reads the tables again and puts selection and scroll
 * positions back. Later the store's written signal leads to refresh() through a delay timer.
 * Selecting a run, a domain or a template calls showRun(), showDomain() or templateSelected().
 * Copying and exporting both ask viewInSight() which table is meant.
 */
#include "history_window/history_window.h"

#include "history/history_database.h"
#include "history/history_store.h"
#include "history_window/domain_chart.h"
#include "history_window/history_queries.h"
#include "history_window/history_tables.h"
#include "history_window/table_export.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace tarnel::history_window {

namespace {

using namespace Qt::StringLiterals;

// Qt keeps connections by name, and adding one under a name in use replaces the old one. The
// counter gives each window its own: the first is tarnel-history-window-1, the next ends in 2.
QString connectionName()
{
    static int windows = 0;
    return u"tarnel-history-window-%1"_s.arg(++windows);
}

constexpr int refreshDelayMs = 1000;

// Once a table has its columns, a time gets room to be read whole, and an
// address most of its own.
void fitTimes(QTableView *view, const HistoryTable &table)
{
    // A table without columns has had no successful query yet, so it is left for a later call. The
    // property on the view makes the fitting happen once; later refreshes then leave alone the
    // widths the user has dragged.
    if (view->property("fitted").toBool() || table.columnCount() == 0)
        return;
    view->setProperty("fitted", true);
    const int width = view->fontMetrics().horizontalAdvance(u"0000-00-00 00:00:00"_s) + 16;
    for (int column = 0; column < table.columnCount(); ++column) {
        if (table.shownAs(column) == Shown::time)
            view->setColumnWidth(column, width);
    }
    for (int column = 0; column < table.columnCount(); ++column) {
        if (table.isWide(column))
            view->setColumnWidth(column, 2 * width);
    }
}

} // namespace

// Builds the tables, then the tabs, then the signal connections, and turns to the database last,
// so that the first refresh() finds every widget in place.
HistoryWindow::HistoryWindow(history::HistoryStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_connection(connectionName())
{
    setWindowTitle(u"运行记录"_s);
    setObjectName(u"historyWindow"_s);
    resize(960, 620);

    // The columns must stand in the order of the SELECT lists in history_queries.h, because
    // headers and formatters go by position. Other methods count on positions too: column 0 of the
    // runs is the id, and columns 0 and 1 of the templates are the template and the end of its
    // rest.
    m_runs = new HistoryTable(
        {{u"编号"_s}, {u"时间"_s, Shown::time}, {u"网址"_s}, {u"速度（秒）"_s},
            {u"结果"_s, Shown::runEnd}, {u"查询页"_s}, {u"显示"_s}, {u"提及"_s}, {u"链接"_s},
            {u"nofollow"_s}, {u"服务"_s, Shown::service}, {u"原因"_s}},
        -1, this);
    // The 2 at the end is the address's position in runPagesQuery, the column a double-click
    // opens. The runs table passes -1, so a double-click there opens nothing.
    m_runPages = new HistoryTable(
        {{u"序号"_s}, {u"结果"_s, Shown::outcome}, {u"地址"_s, Shown::text, true}, {u"链接"_s},
            {u"rel"_s}, {u"robots"_s}, {u"原因"_s}, {u"最终显示的地址"_s},
            {u"查询页模板"_s, Shown::text, true}, {u"时间"_s, Shown::time}},
        2, this);
    m_domainPages = new HistoryTable(
        {{u"地址"_s, Shown::text, true}, {u"最近一次的结果"_s, Shown::outcome},
            {u"首次发现"_s, Shown::time}, {u"最后发现"_s, Shown::time}, {u"发现次数"_s},
            {u"nofollow"_s, Shown::yesNo}, {u"链接"_s}, {u"rel"_s}, {u"robots"_s},
            {u"查询页模板"_s, Shown::text, true}, {u"最近访问"_s, Shown::time}},
        0, this);
    m_templates
        = new HistoryTable({{u"查询页模板"_s, Shown::text, true}, {u"休息"_s, Shown::restingUntil},
                               {u"最近的结果（新的在前）"_s, Shown::visits, true}, {u"访问次数"_s},
                               {u"最近访问"_s, Shown::time}, {u"唤醒于"_s, Shown::time}},
            -1, this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"tabs"_s);

    // The runs, and below them the pages of the one selected.
    auto *runsSplit = new QSplitter(Qt::Vertical, m_tabs);
    // addTable() makes the view a child of the window; adding it to a splitter or a pane's layout
    // then moves it under that pane.
    m_runsView = addTable(m_runs, u"runs"_s, u"运行列表"_s);
    runsSplit->addWidget(m_runsView);
    auto *pagesPane = new QWidget(runsSplit);
    auto *pagesLayout = new QVBoxLayout(pagesPane);
    pagesLayout->setContentsMargins(0, 4, 0, 0);
    auto *pagesLabel = new QLabel(u"选中的运行中的查询页："_s, pagesPane);
    pagesLayout->addWidget(pagesLabel);
    m_runPagesView = addTable(m_runPages, u"runPages"_s, u"选中的运行中的查询页"_s);
    pagesLayout->addWidget(m_runPagesView);
    runsSplit->addWidget(pagesPane);
    m_tabs->addTab(runsSplit, u"运行"_s);

    // A domain's pages that link to it or name it, and its runs as a chart.
    auto *domainPane = new QWidget(m_tabs);
    auto *domainLayout = new QVBoxLayout(domainPane);
    auto *domainRow = new QHBoxLayout;
    auto *domainLabel = new QLabel(u"网址："_s, domainPane);
    m_domains = new QComboBox(domainPane);
    m_domains->setObjectName(u"domains"_s);
    m_domains->setAccessibleName(u"网址"_s);
    m_domains->setMinimumContentsLength(28);
    domainLabel->setBuddy(m_domains);
    domainRow->addWidget(domainLabel);
    domainRow->addWidget(m_domains);
    domainRow->addStretch();
    domainLayout->addLayout(domainRow);
    m_chart = new DomainChart(domainPane);
    m_chart->setObjectName(u"chart"_s);
    domainLayout->addWidget(m_chart);
    m_domainView = addTable(m_domainPages, u"domainPages"_s, u"链接到或提及这个网址的查询页"_s);
    domainLayout->addWidget(m_domainView, 1);
    m_tabs->addTab(domainPane, u"外链页面"_s);

    // Each query template's recent outcomes and rest.
    auto *templatesPane = new QWidget(m_tabs);
    auto *templatesLayout = new QVBoxLayout(templatesPane);
    m_templatesView = addTable(m_templates, u"templates"_s, u"查询页的状态"_s);
    templatesLayout->addWidget(m_templatesView);
    auto *wakeRow = new QHBoxLayout;
    m_wake = new QPushButton(u"唤醒"_s, templatesPane);
    m_wake->setObjectName(u"wake"_s);
    m_wake->setToolTip(u"让选中的查询页从下一次运行起重新参加"_s);
    // templateSelected() enables it once a template that is still resting is selected.
    m_wake->setEnabled(false);
    wakeRow->addWidget(m_wake);
    wakeRow->addStretch();
    templatesLayout->addLayout(wakeRow);
    m_tabs->addTab(templatesPane, u"查询页"_s);

    auto *bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(u"status"_s);
    m_status->setWordWrap(true);
    auto *copy = new QPushButton(u"复制"_s, this);
    copy->setObjectName(u"copy"_s);
    copy->setToolTip(u"把选中的行复制为文本（Ctrl+C）"_s);
    auto *exportButton = new QPushButton(u"导出 CSV…"_s, this);
    exportButton->setObjectName(u"export"_s);
    bottom->addWidget(m_status, 1);
    bottom->addWidget(copy);
    bottom->addWidget(exportButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bottom);

    connect(copy, &QPushButton::clicked, this, &HistoryWindow::copySelection);
    connect(exportButton, &QPushButton::clicked, this, &HistoryWindow::askExport);
    connect(m_wake, &QPushButton::clicked, this, &HistoryWindow::wakeTemplate);
    // The selection model exists only since addTable() set the view's model, and setting another
    // model would replace it and leave this connection behind.
    connect(m_runsView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &HistoryWindow::showRun);
    connect(m_templatesView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &HistoryWindow::templateSelected);
    connect(m_domains, &QComboBox::currentTextChanged, this, &HistoryWindow::showDomain);

    // Many pages come in a run; the tables are read again once they pause.
    m_refreshSoon.setSingleShot(true);
    m_refreshSoon.setInterval(refreshDelayMs);
    connect(&m_refreshSoon, &QTimer::timeout, this, &HistoryWindow::refresh);
    // Starting a running timer begins its wait again. Commits at 0, 400 and 800 ms therefore cause
    // one refresh, at about 1800 ms.
    connect(&m_store, &history::HistoryStore::written, this, [this] { m_refreshSoon.start(); });
    connect(&m_store, &history::HistoryStore::problem, this, &HistoryWindow::setStatus);

    // Either path may lead to connectDatabase(), which ignores further calls once it has
    // connected.
    if (m_store.isReady())
        connectDatabase();
    else
        connect(&m_store, &history::HistoryStore::ready, this, &HistoryWindow::connectDatabase);
    setStatus(m_store.lastProblem());
}

// The tables must let go of their queries before the connection is removed, because Qt requires
// that no query is still using it by then.
HistoryWindow::~HistoryWindow()
{
    for (HistoryTable *table : {m_runs, m_runPages, m_domainPages, m_templates})
        table->clear();
    if (m_connected) {
        // The QSqlDatabase here is a temporary that ends with the statement; a named copy still
        // alive at removeDatabase() would keep the connection in use.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// Sets up what all four tables share: whole-row selection, no editing, a copy action that is also
// the context menu, and the record of which view was used last.
QTableView *HistoryWindow::addTable(
    HistoryTable *table, const QString &name, const QString &accessibleName)
{
    auto *view = new QTableView(this);
    view->setObjectName(name);
    view->setAccessibleName(accessibleName);
    view->setModel(table);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setDefaultSectionSize(110);
    auto *copy = new QAction(u"复制"_s, view);
    copy->setShortcut(QKeySequence::Copy);
    // Every view has an action with this same shortcut. Limiting it to the focused widget keeps
    // them from competing for one key press.
    copy->setShortcutContext(Qt::WidgetShortcut);
    view->addAction(copy);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, this, [this, view] {
        m_lastFocused = view;
        copySelection();
    });
    // The view's own Ctrl+C copies one cell; the rows are meant, even when
    // the window is not the active one and no shortcut fires.
    view->installEventFilter(this);
    connect(view, &QTableView::doubleClicked, this, &HistoryWindow::openAddress);
    // Clicking the copy or export button can take the focus from the table, so the press is
    // remembered here for viewInSight().
    connect(view, &QTableView::pressed, this, [this, view] { m_lastFocused = view; });
    return view;
}

// Handles the copy key for the views that addTable() registered. Returning true stops the event
// before the view sees it; everything else passes on unchanged.
bool HistoryWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<QTableView *>(watched);
    // The event type is tested first because the cast to QKeyEvent is valid only for a key event.
    if (view != nullptr && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        m_lastFocused = view;
        copySelection();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Opens the reading connection and fills the tables for the first time. On failure m_connected
// stays false, so refresh() does nothing and the destructor has no connection to close.
void HistoryWindow::connectDatabase()
{
    if (m_connected)
        return;
    if (!m_store.isAvailable()) {
        // A problem the store has already described says more than this general text, so it is not
        // replaced.
        if (m_store.lastProblem().isEmpty())
            setStatus(u"运行记录无法打开。"_s);
        return;
    }
    QString error;
    if (!history::openForReading(m_connection, m_store.path(), &error)) {
        QSqlDatabase::removeDatabase(m_connection);
        setStatus(u"运行记录无法打开：%1"_s.arg(error));
        return;
    }
    // Must be set before the call below, since refresh() returns at once while it is false.
    m_connected = true;
    refresh();
}

// Reads every table again in three steps: note what is selected and scrolled to, run the queries,
// then restore it. The order matters, because each new query resets its model and the view loses
// its current row with it.
void HistoryWindow::refresh()
{
    if (!m_connected)
        return;
    const QModelIndex currentRun = m_runsView->currentIndex();
    // The run is remembered by its id, not its row: the newest run comes first, so one new run
    // moves all the others down.
    const QVariant runId = currentRun.isValid() ? m_runs->stored(currentRun.row(), 0) : QVariant();
    const QString domain = m_domains->currentText();
    const int templateRow = m_templatesView->currentIndex().row();
    // What the user had in sight stays there: a run in progress reads again
    // after each of its pages.
    const int rowsRead = m_runs->rowCount();
    const int runsScroll = m_runsView->verticalScrollBar()->value();
    const int pagesScroll = m_runPagesView->verticalScrollBar()->value();

    m_runs->show(m_connection, runsQuery);
    fitTimes(m_runsView, *m_runs);
    // A fresh query holds only its first batch of rows. If the user had scrolled until 600 were
    // read, this fetches until at least 600 are there again or the query has no more, so the old
    // scroll position can be reached.
    while (m_runs->rowCount() < rowsRead && m_runs->canFetchMore())
        m_runs->fetchMore();
    // Row 0, the newest run, is the fallback when nothing was selected or the run is not found.
    int runRow = 0;
    if (runId.isValid()) {
        // The run stays selected when it is still among the rows read so far.
        for (int row = 0; row < m_runs->rowCount(); ++row) {
            if (m_runs->stored(row, 0) == runId) {
                runRow = row;
                break;
            }
        }
    }
    // The reset left no current row, so setting one emits currentRowChanged, and showRun() reads
    // that run's pages. An empty table has no row to set and no signal to count on, hence the
    // explicit clear.
    if (m_runs->rowCount() > 0)
        m_runsView->setCurrentIndex(m_runs->index(runRow, 1));
    else
        m_runPages->clear();
    // Comes after the selection, because making a row current can scroll the view to it.
    m_runsView->verticalScrollBar()->setValue(runsScroll);
    // The old position in the pages means something only if the same run is shown again; another
    // run's pages start at the top.
    if (runId.isValid() && m_runs->rowCount() > 0 && m_runs->stored(runRow, 0) == runId)
        m_runPagesView->verticalScrollBar()->setValue(pagesScroll);

    QStringList domains;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (query.exec(domainsQuery)) {
        while (query.next())
            domains.append(query.value(0).toString());
    }
    {
        // Clearing and refilling the box would emit currentTextChanged along the way and run
        // showDomain() for passing values. With the signals blocked, the one call after this block
        // does the work.
        const QSignalBlocker quiet(m_domains);
        m_domains->clear();
        m_domains->addItems(domains);
        // Keeps the domain that was chosen if it is still listed. Otherwise the first entry is
        // taken, the domain with the latest run, or -1 when the list is empty.
        const qsizetype kept = domains.indexOf(domain);
        m_domains->setCurrentIndex(kept >= 0 ? int(kept) : (domains.isEmpty() ? -1 : 0));
    }
    showDomain();

    m_templates->show(m_connection, templatesQuery);
    fitTimes(m_templatesView, *m_templates);
    if (templateRow >= 0 && templateRow < m_templates->rowCount())
        m_templatesView->setCurrentIndex(m_templates->index(templateRow, 0));
    // Needed even when no row was selected above: no signal comes then, and the wake button must
    // still be set to match.
    templateSelected();
    Q_EMIT refreshed();
}

// Shows the pages of the current run. Without a current row the page table is emptied, so it does
// not go on showing a run that is no longer selected.
void HistoryWindow::showRun()
{
    const QModelIndex current = m_runsView->currentIndex();
    if (!current.isValid()) {
        m_runPages->clear();
        return;
    }
    m_runPages->show(m_connection, runPagesQuery, {m_runs->stored(current.row(), 0)});
    fitTimes(m_runPagesView, *m_runPages);
}

// Fills both halves of the domain tab, the page table and the chart, from the name in the box. It
// runs when the user picks a domain and once in each refresh().
void HistoryWindow::showDomain()
{
    const QString domain = m_domains->currentText();
    m_domainPages->show(m_connection, domainPagesQuery, {domain});
    fitTimes(m_domainView, *m_domainPages);
    QList<RunCounts> runs;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(chartQuery);
    query.addBindValue(domain);
    if (query.exec()) {
        while (query.next()) {
            // The query gives the newest 60 runs, newest first, while the chart wants the oldest
            // first. Putting each one in front reverses them: runs read as 9, 8, 7 end up as 7, 8,
            // 9.
            runs.prepend({.started = QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong()),
                .linked = query.value(1).toInt(),
                .named = query.value(2).toInt()});
        }
    }
    m_chart->setRuns(std::move(runs));
}

// Lets the wake button be pressed only while the selected template's rest lies in the future. No
// selection gives an invalid QVariant, which counts as null here, just as a stored NULL does.
void HistoryWindow::templateSelected()
{
    const QModelIndex current = m_templatesView->currentIndex();
    const QVariant until = current.isValid() ? m_templates->stored(current.row(), 1) : QVariant();
    m_wake->setEnabled(!until.isNull() && until.toLongLong() > QDateTime::currentMSecsSinceEpoch());
}

// Hands the change to the store and does not touch the table. The rows keep their old values until
// a later refresh() reads them again.
void HistoryWindow::wakeTemplate()
{
    const QModelIndex current = m_templatesView->currentIndex();
    if (!current.isValid())
        return;
    m_store.wakeTemplate(m_templates->stored(current.row(), 0).toString());
    // Keeps a second press from asking again in the meantime; templateSelected() sets the button
    // anew from the stored time.
    m_wake->setEnabled(false);
}

// A double-click on any cell opens the address of its row, not the cell's own text. The table is
// found through the index, so one slot serves all four views.
void HistoryWindow::openAddress(const QModelIndex &index)
{
    const auto *table = qobject_cast<const HistoryTable *>(index.model());
    if (table == nullptr || table->addressColumn() < 0)
        return;
    const QUrl address(table->stored(index.row(), table->addressColumn()).toString());
    // Only a web page goes to the user's browser, whatever a list line held.
    if (address.isValid() && (address.scheme() == u"http"_s || address.scheme() == u"https"_s))
        QDesktopServices::openUrl(address);
}

// The numbers follow the order of the addTab() calls in the constructor. The first tab holds two
// tables, so there the last one used decides, with the run list as the default.
QTableView *HistoryWindow::viewInSight() const
{
    switch (m_tabs->currentIndex()) {
    case 0:
        return m_lastFocused == m_runPagesView ? m_runPagesView : m_runsView;
    case 1:
        return m_domainView;
    default:
        return m_templatesView;
    }
}

// Copies the selected rows of the table in sight and returns the text. With nothing to copy, the
// clipboard keeps what it held.
QString HistoryWindow::copySelection()
{
    QTableView *view = viewInSight();
    const auto *table = qobject_cast<const HistoryTable *>(view->model());
    const QString text = rowsAsText(*table, view->selectionModel()->selectedIndexes());
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
    return text;
}

// Writes the table in sight to the given path and reports the result in the status line. The
// return value is the error, empty when the export succeeded.
QString HistoryWindow::exportCurrentTable(const QString &path)
{
    auto *table = qobject_cast<HistoryTable *>(viewInSight()->model());
    const QString error = exportCsv(*table, path);
    setStatus(error.isEmpty() ? u"已导出到 %1"_s.arg(QDir::toNativeSeparators(path))
                              : u"无法导出到 %1：%2"_s.arg(QDir::toNativeSeparators(path), error));
    return error;
}

void HistoryWindow::askExport()
{
    // A dialog of its own: the platform's file dialog keeps its history and
    // last folder in a settings file of the user's.
    auto *dialog = new QDialog(this);
    dialog->setObjectName(u"exportDialog"_s);
    dialog->setWindowTitle(u"导出 CSV"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    auto *label = new QLabel(u"把这张表保存为 CSV 文件："_s, dialog);
    layout->addWidget(label);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents folder is unknown or does not exist.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // The tab's title and the time to the second go into the suggested name, so exports from
    // different tabs or moments do not suggest the same file.
    const QString name = u"运行记录-%1-%2.csv"_s.arg(m_tabs->tabText(m_tabs->currentIndex()),
        QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s));
    auto *path = new QLineEdit(QDir(folder).filePath(name), dialog);
    path->setObjectName(u"exportPath"_s);
    path->setAccessibleName(u"文件"_s);
    path->setMinimumWidth(420);
    label->setBuddy(path);
    layout->addWidget(path);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Save)->setText(u"保存"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // A bare name or relative path is resolved against the suggested folder, while an absolute one
    // is kept: with /home/u/Documents, "a.csv" becomes /home/u/Documents/a.csv. An empty entry
    // exports nothing.
    connect(dialog, &QDialog::accepted, this, [this, path, folder] {
        const QString chosen = path->text().trimmed();
        if (!chosen.isEmpty())
            exportCurrentTable(QDir::cleanPath(QDir(folder).absoluteFilePath(chosen)));
    });
    // Returns at once, so the export has to happen in the handler above. The dialog is modal to
    // this window, which keeps the user from changing tabs before the table is chosen there.
    dialog->open();
}

// The accessible name follows the text, and falls back to a fixed word so that an empty label
// still has a name for screen readers.
void HistoryWindow::setStatus(const QString &text)
{
    m_status->setText(text);
    m_status->setAccessibleName(text.isEmpty() ? u"状态"_s : text);
}

} // namespace tarnel::history_window
