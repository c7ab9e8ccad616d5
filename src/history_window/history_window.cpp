/*
 * Lays out three tabs of tables over the store's database and keeps them in step with it. The
 * store's written signal starts a timer, and refresh() then reads the tables anew through
 * m_reader, putting back the selection, the filter and the scroll positions. Choosing a run, a
 * domain or a template leads through signals to showRun(), showDomain() or templateSelected().
 * Reading waits for connectDatabase(), which sets m_reader only once the database is open; until
 * then the methods that read return early. Waking a template and importing links go through the
 * store, not the reader.
 */
#include "history_window/history_window.h"

#include "history/history_reader.h"
#include "history/history_store.h"
#include "history_window/domain_chart.h"
#include "history_window/history_columns.h"
#include "history_window/history_tables.h"
#include "history_window/table_export.h"
#include "history_window/window_texts.h"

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
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace tarnel::history_window {

namespace {

using namespace Qt::StringLiterals;

constexpr int refreshDelayMs = 1000;
// The same number stands as the LIMIT of domainsQuery.
constexpr int domainsListed = 500;
constexpr int runsCharted = 60;

// Once a table has its first rows, each column gets its content's room,
// within bounds that keep the columns after it in sight (a cell's tooltip
// holds the whole text); the user's own widths stay after that.
void fitColumns(QTableView *view, const HistoryTable &table)
{
    // A cleared table has no columns to size. The mark is a property of the view, so each table is
    // fitted apart from the others.
    if (view->property("fitted").toBool() || table.columnCount() == 0)
        return;
    view->resizeColumnsToContents();
    const QFontMetrics metrics = view->fontMetrics();
    // Bounds are measured in the view's own font, so they grow with it. If a time takes 140
    // pixels, a content column stops at 210 and a wide one at 280.
    const int time = metrics.horizontalAdvance(u"0000-00-00 00:00:00"_s) + 16;
    const int reason = metrics.horizontalAdvance(texts::reasonText(u"host not found"_s)) * 2 + 16;
    for (int column = 0; column < table.columnCount(); ++column) {
        const int width = view->columnWidth(column);
        switch (table.widthOf(column)) {
        case Width::content:
            // A time column gets at least a whole time's room, even while its rows hold none;
            // other content is capped instead, so that one long name cannot push the rest out of
            // sight.
            view->setColumnWidth(column,
                table.shownAs(column) == Shown::time ? std::max(width, time)
                                                     : std::min(width, time * 3 / 2));
            break;
        case Width::wide:
            view->setColumnWidth(column, std::min(width, 2 * time));
            break;
        case Width::reason:
            // std::clamp needs its lower bound to be no higher than its upper one, so the sample
            // reason must stay within two times' room.
            view->setColumnWidth(column, std::clamp(width, reason, 2 * time));
            break;
        }
    }
    // An empty table is sized by its headers but not marked, so its first rows size it once more.
    // After that a refresh leaves the widths alone.
    view->setProperty("fitted", table.rowCount() > 0);
}

} // namespace

// Builds the widgets first and connects them last, so that filling the boxes here sets off no
// reading. The database may be open already or still to come, and the end of the constructor
// handles both.
HistoryWindow::HistoryWindow(history::HistoryStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setWindowTitle(texts::tr(texts::windowTitle));
    setObjectName(u"historyWindow"_s);
    resize(960, 620);

    m_runs = new HistoryTable(columnsOf(runColumns()), -1, this);
    // The address column is a position in pageColumns(), and in sightingColumns() below: a column
    // added or moved there ahead of it needs the number changed here.
    m_runPages = new HistoryTable(columnsOf(pageColumns()), 3, this);
    m_domainPages = new HistoryTable(columnsOf(sightingColumns()), 0, this);
    m_templates = new HistoryTable(columnsOf(templateColumns()), -1, this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"tabs"_s);

    // The runs of every domain or of one, and below them the pages of the
    // one selected.
    auto *runsSplit = new QSplitter(Qt::Vertical, m_tabs);
    auto *runsPane = new QWidget(runsSplit);
    auto *runsLayout = new QVBoxLayout(runsPane);
    runsLayout->setContentsMargins(0, 0, 0, 0);
    auto *filterRow = new QHBoxLayout;
    auto *filterLabel = new QLabel(texts::tr(texts::runFilterLabel), runsPane);
    m_runDomain = new QComboBox(runsPane);
    m_runDomain->setObjectName(u"runDomain"_s);
    m_runDomain->setAccessibleName(texts::tr(texts::runFilter));
    m_runDomain->setMinimumContentsLength(28);
    // This entry carries no data, which is how runDomain() tells it from a real domain. It stays
    // at index 0; refresh() replaces only the entries after it.
    m_runDomain->addItem(texts::tr(texts::allDomains));
    filterLabel->setBuddy(m_runDomain);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_runDomain);
    filterRow->addStretch();
    runsLayout->addLayout(filterRow);
    m_runsView = addTable(m_runs, u"runs"_s, texts::tr(texts::runsTable));
    runsLayout->addWidget(m_runsView);
    runsSplit->addWidget(runsPane);
    auto *pagesPane = new QWidget(runsSplit);
    auto *pagesLayout = new QVBoxLayout(pagesPane);
    pagesLayout->setContentsMargins(0, 4, 0, 0);
    auto *pagesLabel = new QLabel(texts::tr(texts::runPagesLabel), pagesPane);
    pagesLayout->addWidget(pagesLabel);
    m_runPagesView = addTable(m_runPages, u"runPages"_s, texts::tr(texts::runPagesTable));
    pagesLayout->addWidget(m_runPagesView);
    runsSplit->addWidget(pagesPane);
    m_tabs->addTab(runsSplit, texts::tr(texts::runsTab));

    // A domain's pages that link to it or name it, and its runs as a chart.
    auto *domainPane = new QWidget(m_tabs);
    auto *domainLayout = new QVBoxLayout(domainPane);
    auto *domainRow = new QHBoxLayout;
    auto *domainLabel = new QLabel(texts::tr(texts::domainLabel), domainPane);
    m_domains = new QComboBox(domainPane);
    m_domains->setObjectName(u"domains"_s);
    m_domains->setAccessibleName(texts::tr(texts::domainBox));
    m_domains->setMinimumContentsLength(28);
    domainLabel->setBuddy(m_domains);
    domainRow->addWidget(domainLabel);
    domainRow->addWidget(m_domains);
    domainRow->addStretch();
    domainLayout->addLayout(domainRow);
    m_chart = new DomainChart(domainPane);
    m_chart->setObjectName(u"chart"_s);
    domainLayout->addWidget(m_chart);
    // How far the pages' links came up the ladder, over the table's rows.
    m_ladder = new QLabel(domainPane);
    m_ladder->setObjectName(u"domainLadder"_s);
    m_ladder->setTextFormat(Qt::PlainText);
    domainLayout->addWidget(m_ladder);
    m_domainView = addTable(m_domainPages, u"domainPages"_s, texts::tr(texts::domainPagesTable));
    domainLayout->addWidget(m_domainView, 1);
    // What such links are worth, said once, plainly.
    auto *domainNote = new QLabel(texts::tr(texts::domainPagesNote), domainPane);
    domainNote->setObjectName(u"domainPagesNote"_s);
    domainNote->setWordWrap(true);
    domainNote->setTextFormat(Qt::PlainText);
    domainLayout->addWidget(domainNote);
    m_tabs->addTab(domainPane, texts::tr(texts::domainTab));

    // Each query template's recent outcomes and rest.
    auto *templatesPane = new QWidget(m_tabs);
    auto *templatesLayout = new QVBoxLayout(templatesPane);
    m_templatesView = addTable(m_templates, u"templates"_s, texts::tr(texts::templatesTable));
    templatesLayout->addWidget(m_templatesView);
    auto *wakeRow = new QHBoxLayout;
    m_wake = new QPushButton(texts::tr(texts::wake), templatesPane);
    m_wake->setObjectName(u"wake"_s);
    m_wake->setToolTip(texts::tr(texts::wakeTip));
    m_wake->setEnabled(false);
    wakeRow->addWidget(m_wake);
    wakeRow->addStretch();
    templatesLayout->addLayout(wakeRow);
    m_tabs->addTab(templatesPane, texts::tr(texts::templatesTab));

    auto *bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(u"status"_s);
    m_status->setWordWrap(true);
    auto *copy = new QPushButton(texts::tr(texts::copy), this);
    copy->setObjectName(u"copy"_s);
    copy->setToolTip(texts::tr(texts::copyTip));
    auto *exportButton = new QPushButton(texts::tr(texts::exportButton), this);
    exportButton->setObjectName(u"export"_s);
    auto *importButton = new QPushButton(texts::tr(texts::importButton), this);
    importButton->setObjectName(u"importLinks"_s);
    importButton->setToolTip(texts::tr(texts::importTip));
    bottom->addWidget(m_status, 1);
    bottom->addWidget(importButton);
    bottom->addWidget(copy);
    bottom->addWidget(exportButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bottom);

    connect(copy, &QPushButton::clicked, this, &HistoryWindow::copySelection);
    connect(exportButton, &QPushButton::clicked, this, &HistoryWindow::askExport);
    connect(importButton, &QPushButton::clicked, this, &HistoryWindow::askImport);
    connect(m_wake, &QPushButton::clicked, this, &HistoryWindow::wakeTemplate);
    // The selection model belongs to the view's present model, which addTable() has set. A later
    // setModel() would bring a new selection model, and these connections would not follow.
    connect(m_runsView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &HistoryWindow::showRun);
    connect(m_templatesView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &HistoryWindow::templateSelected);
    connect(m_domains, &QComboBox::currentTextChanged, this, &HistoryWindow::showDomain);
    connect(m_runDomain, &QComboBox::currentIndexChanged, this, &HistoryWindow::filterRuns);

    // Many pages come in a run; the tables are read again once they pause.
    m_refreshSoon.setSingleShot(true);
    m_refreshSoon.setInterval(refreshDelayMs);
    connect(&m_refreshSoon, &QTimer::timeout, this, &HistoryWindow::refresh);
    // Starting a running timer sets it back to its full delay, so pages written 300 ms apart cause
    // one refresh, a second after the last of them.
    connect(&m_store, &history::HistoryStore::written, this, [this] { m_refreshSoon.start(); });
    connect(&m_store, &history::HistoryStore::problem, this, &HistoryWindow::setStatus);
    // A run can be asked for before the store has a row for it. With no run wanted the optional is
    // empty and equals no number, so other runs pass by.
    connect(&m_store, &history::HistoryStore::runStored, this, [this](int run) {
        if (m_wantedRun == run)
            showWantedRun();
    });

    if (m_store.isReady())
        connectDatabase();
    else
        connect(&m_store, &history::HistoryStore::ready, this, &HistoryWindow::connectDatabase);
    setStatus(m_store.lastProblem());
}

HistoryWindow::~HistoryWindow()
{
    // The runs table reads on through the reader, which is gone before the
    // tables are.
    m_runs->clear();
}

// Makes a view set up like the others: whole rows selected, nothing editable, copying by rows. The
// window is its parent until a layout takes it over.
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
    auto *copy = new QAction(texts::tr(texts::copy), view);
    copy->setShortcut(QKeySequence::Copy);
    // Every view has its own copy action on the same keys. A wider context would make the shortcut
    // ambiguous between them, and Qt then triggers none. The same action also fills the view's
    // context menu.
    copy->setShortcutContext(Qt::WidgetShortcut);
    view->addAction(copy);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, this, [this, view] {
        // Set before the copy, since viewInSight() uses it to choose between the two tables of the
        // first tab.
        m_lastFocused = view;
        copySelection();
    });
    // The view's own Ctrl+C copies one cell; the rows are meant, even when
    // the window is not the active one and no shortcut fires.
    view->installEventFilter(this);
    connect(view, &QTableView::doubleClicked, this, &HistoryWindow::openAddress);
    connect(view, &QTableView::pressed, this, [this, view] { m_lastFocused = view; });
    // A table cleared and shown again has its columns anew.
    connect(view->horizontalHeader(), &QHeaderView::sectionCountChanged, view, [view](int before) {
        if (before == 0)
            view->setProperty("fitted", false);
    });
    return view;
}

bool HistoryWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<QTableView *>(watched);
    if (view != nullptr && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        m_lastFocused = view;
        copySelection();
        // The key stops here. Passed on, it would reach the view's own handling, which would put a
        // single cell over the rows just copied.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Called straight from the constructor or on the store's ready signal. Once a reader is held, a
// further call does nothing.
void HistoryWindow::connectDatabase()
{
    if (m_reader)
        return;
    if (!m_store.isAvailable()) {
        if (m_store.lastProblem().isEmpty())
            setStatus(texts::tr(texts::cannotOpen));
        return;
    }
    // The reader stays local until it has opened, so a failed one is destroyed here and m_reader
    // keeps its meaning: when set, it can be read from.
    auto reader = std::make_unique<history::HistoryReader>(m_store.path());
    if (const QString error = reader->open(); !error.isEmpty()) {
        setStatus(texts::tr(texts::cannotOpenWhy).arg(error));
        return;
    }
    m_reader = std::move(reader);
    refresh();
}

// Reads all the tables again and puts the user back where they were. What is to be kept is noted
// first, because show() resets its model and the view then forgets its current row.
void HistoryWindow::refresh()
{
    if (!m_reader)
        return;
    const QModelIndex currentRun = m_runsView->currentIndex();
    // Column 0 holds the run's id. The id is kept and not the row, since newer runs come in above
    // and move the older ones down.
    const QVariant runId = currentRun.isValid() ? m_runs->stored(currentRun.row(), 0) : QVariant();
    const QString domain = m_domains->currentText();
    const int templateRow = m_templatesView->currentIndex().row();
    // What the user had in sight stays there: a run in progress reads again
    // after each of its pages.
    const int rowsRead = m_runs->rowCount();
    const int runsScroll = m_runsView->verticalScrollBar()->value();
    const int pagesScroll = m_runPagesView->verticalScrollBar()->value();

    const QStringList domains = m_reader->domains(domainsListed);
    {
        // The domain filtered on stays, read anew; one gone shows them all.
        const QString filtered = runDomain();
        // Unblocked, each change to the box would call filterRuns(), which goes back to the first
        // batch and selects the top run.
        const QSignalBlocker quiet(m_runDomain);
        while (m_runDomain->count() > 1)
            m_runDomain->removeItem(1);
        for (const QString &name : domains)
            m_runDomain->addItem(name, name);
        // findData() gives -1 for a domain no longer listed, and max() turns that into 0, the
        // entry for all domains.
        m_runDomain->setCurrentIndex(std::max(0, m_runDomain->findData(filtered)));
    }
    // Reads as many rows at once as were there before: after scrolling to 768 rows, 768 are asked
    // for again, so the old scroll position still exists. A table never filled asks for one batch.
    showRuns(std::max(rowsAtOnce, rowsRead));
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
    // Making a row current calls showRun() through the selection model, which fills the pages
    // table. With no runs no such signal comes, as a model reset is silent, so the pages are
    // cleared by hand.
    if (m_runs->rowCount() > 0)
        m_runsView->setCurrentIndex(m_runs->index(runRow, 1));
    else
        m_runPages->clear();
    // Comes after the row is made current, because that may scroll the view to it.
    m_runsView->verticalScrollBar()->setValue(runsScroll);
    // The pages' position is put back only when the same run is current; it would mean nothing in
    // another run's pages.
    if (runId.isValid() && m_runs->rowCount() > 0 && m_runs->stored(runRow, 0) == runId)
        m_runPagesView->verticalScrollBar()->setValue(pagesScroll);

    {
        // Clearing and refilling would each announce a new text and read a domain's tables every
        // time. The signals are held back and showDomain() is called once below.
        const QSignalBlocker quiet(m_domains);
        m_domains->clear();
        m_domains->addItems(domains);
        const qsizetype kept = domains.indexOf(domain);
        // The domain shown before stays if it is still listed; otherwise the first one is taken,
        // or none when the list is empty.
        m_domains->setCurrentIndex(kept >= 0 ? int(kept) : (domains.isEmpty() ? -1 : 0));
    }
    showDomain();

    m_templates->show(cellsOf(templateColumns(), m_reader->templates()));
    fitColumns(m_templatesView, *m_templates);
    if (templateRow >= 0 && templateRow < m_templates->rowCount())
        m_templatesView->setCurrentIndex(m_templates->index(templateRow, 0));
    // Called directly, because when no row is made current again no signal comes, and the button
    // would still stand for the old rows.
    templateSelected();
    // Last, so that a run asked for wins over the selection just put back, and is looked for among
    // the rows just read.
    showWantedRun();
    Q_EMIT refreshed();
}

// Notes the run by the store's number for it, which rowOfRun() of the store turns into a database
// id. The wish stays until the run is found: the runStored signal and each refresh try again.
void HistoryWindow::selectRun(int run)
{
    m_wantedRun = run;
    showWantedRun();
}

void HistoryWindow::showWantedRun()
{
    const std::optional<qint64> id
        = m_wantedRun ? m_store.rowOfRun(*m_wantedRun) : std::optional<qint64>();
    if (!id || !m_reader)
        return;
    int row = rowOfRun(*id);
    if (row < 0 && !runDomain().isEmpty()) {
        // The change of index calls filterRuns() before it returns, so the table already holds
        // every domain's runs when it is searched again. The filter is given up only when the run
        // is not among the filtered ones.
        m_runDomain->setCurrentIndex(0); // every domain's runs
        row = rowOfRun(*id);
    }
    if (row < 0)
        return; // not read yet: the next refresh looks again
    // Forgotten once found; otherwise each later refresh would pull the user back to this run.
    m_wantedRun.reset();
    m_tabs->setCurrentIndex(0);
    const QModelIndex index = m_runs->index(row, 1);
    // That row alone, whatever keys are held.
    m_runsView->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_runsView->scrollTo(index);
}

// Finds the run's row by its id, reading further batches as the search reaches the end. With 256
// rows held and the run at row 300, one more batch is read. A run that is not there costs reading
// them all. Gives -1 for none.
int HistoryWindow::rowOfRun(qint64 id)
{
    for (int row = 0;; ++row) {
        if (row == m_runs->rowCount()) {
            if (!m_runs->canFetchMore())
                return -1;
            m_runs->fetchMore();
            // The reader can still be set and yet bring nothing, when the batch before was exactly
            // full. Without this check row would step past rowCount(), the test for equality would
            // not hold again, and the loop would not end.
            if (row == m_runs->rowCount())
                return -1;
        }
        if (m_runs->stored(row, 0).toLongLong() == id)
            return row;
    }
}

// Takes the entry's data and not its text, since the first entry's text is a translated phrase.
// Empty means every domain.
QString HistoryWindow::runDomain() const
{
    return m_runDomain->currentData().toString();
}

// Shows the newest `count` runs under the present filter and leaves the table a way to read on.
// Both callers ask for at least rowsAtOnce, so a full result has a last row.
void HistoryWindow::showRuns(int count)
{
    // Every domain's runs, or one's: both newest first, read on the same way.
    const auto read
        = [reader = m_reader.get(), domain = runDomain()](int count, const history::RunRow *after) {
              return domain.isEmpty() ? reader->runs(count, after)
                                      : reader->domainRuns(domain, count, after);
          };
    const QList<history::RunRow> runs = read(count, nullptr);
    HistoryTable::ReadOn readOn;
    // Fewer runs than asked for means there are no more, and the table gets no reader. For a full
    // batch the function carries its last run along: 256 rows shown, and the next read starts
    // after the 256th, then after the last of that batch.
    if (runs.size() == count) {
        readOn = [read, last = runs.last()](int more) mutable {
            const QList<history::RunRow> next = read(more, &last);
            if (!next.isEmpty())
                last = next.last();
            return cellsOf(runColumns(), next);
        };
    }
    m_runs->show(cellsOf(runColumns(), runs), std::move(readOn));
    fitColumns(m_runsView, *m_runs);
}

// Answers the user's choice in the filter box. Unlike refresh() it starts over, with one batch,
// the top of the list and its first run selected, which in turn loads that run's pages.
void HistoryWindow::filterRuns()
{
    if (!m_reader)
        return;
    showRuns(rowsAtOnce);
    m_runsView->scrollToTop();
    if (m_runs->rowCount() > 0)
        m_runsView->setCurrentIndex(m_runs->index(0, 1));
    else
        m_runPages->clear();
}

// Follows the current row of the runs table. The pages are cleared when there is none, so they do
// not stand under a run that is no longer shown.
void HistoryWindow::showRun()
{
    const QModelIndex current = m_runsView->currentIndex();
    if (!current.isValid() || !m_reader) {
        m_runPages->clear();
        return;
    }
    const qint64 run = m_runs->stored(current.row(), 0).toLongLong();
    m_runPages->show(cellsOf(pageColumns(), m_reader->runPages(run)));
    fitColumns(m_runPagesView, *m_runPages);
}

// Fills the domain tab from one choice: the table and the line above it come from the same
// sightings, the chart from the domain's latest runs.
void HistoryWindow::showDomain()
{
    if (!m_reader)
        return;
    const QString domain = m_domains->currentText();
    const QList<history::SightingRow> sightings = m_reader->sightings(domain);
    m_domainPages->show(cellsOf(sightingColumns(), sightings));
    m_ladder->setText(texts::ladderText(sightings));
    fitColumns(m_domainView, *m_domainPages);
    QList<RunCounts> runs;
    for (const history::RunRow &run : m_reader->domainRuns(domain, runsCharted)) {
        // The runs come newest first and each is put in front of the one before, so runs 9, 8, 7
        // reach the chart as 7, 8, 9, oldest first.
        runs.prepend(
            {.started = run.started, .linked = run.counts.linked, .named = run.counts.named});
    }
    m_chart->setRuns(std::move(runs));
}

// Decides whether the selected template can be woken: column 1 holds the end of its rest, and the
// last column has text for a line that never counts.
void HistoryWindow::templateSelected()
{
    const QModelIndex current = m_templatesView->currentIndex();
    const QVariant until = current.isValid() ? m_templates->stored(current.row(), 1) : QVariant();
    // A line that can never count is woken as a resting one is.
    const int neverCounts = m_templates->columnCount() - 1;
    const bool never = current.isValid()
        && !m_templates->stored(current.row(), neverCounts).toString().isEmpty();
    m_wake->setEnabled(
        never || (!until.isNull() && until.toDateTime() > QDateTime::currentDateTimeUtc()));
}

void HistoryWindow::wakeTemplate()
{
    const QModelIndex current = m_templatesView->currentIndex();
    if (!current.isValid())
        return;
    m_store.wakeTemplate(m_templates->stored(current.row(), 0).toString());
    // Off at once, so a second click does not send the same request again; the next selection or
    // refresh works the button out afresh.
    m_wake->setEnabled(false);
}

// Every view's double-click comes here; tables made with -1 for their address column ignore it.
// Whichever cell was hit, the address is taken from its row's address column.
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

QTableView *HistoryWindow::viewInSight() const
{
    // The numbers follow the order of the addTab() calls in the constructor. Only the first tab
    // has two tables, and there the runs are meant unless the pages were the last pressed or
    // copied from.
    switch (m_tabs->currentIndex()) {
    case 0:
        return m_lastFocused == m_runPagesView ? m_runPagesView : m_runsView;
    case 1:
        return m_domainView;
    default:
        return m_templatesView;
    }
}

// Copies the selected rows of the table in sight and returns their text. With nothing to copy the
// clipboard keeps what it had.
QString HistoryWindow::copySelection()
{
    QTableView *view = viewInSight();
    const auto *table = qobject_cast<const HistoryTable *>(view->model());
    const QString text = rowsAsText(*table, view->selectionModel()->selectedIndexes());
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
    return text;
}

QString HistoryWindow::exportCurrentTable(const QString &path)
{
    auto *table = qobject_cast<HistoryTable *>(viewInSight()->model());
    const QString error = exportCsv(*table, path);
    const QString shownPath = QDir::toNativeSeparators(path);
    // Both values go into one arg() call, which fills the places in a single pass. In two calls, a
    // path holding "%2" would have the error put inside it.
    setStatus(error.isEmpty() ? texts::tr(texts::exported).arg(shownPath)
                              : texts::tr(texts::cannotExport).arg(shownPath, error));
    return error;
}

void HistoryWindow::askExport()
{
    // A dialog of its own: the platform's file dialog keeps its history and
    // last folder in a settings file of the user's.
    auto *dialog = new QDialog(this);
    dialog->setObjectName(u"exportDialog"_s);
    dialog->setWindowTitle(texts::tr(texts::exportTitle));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    auto *label = new QLabel(texts::tr(texts::exportPrompt), dialog);
    layout->addWidget(label);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder can be unknown to the system or not exist yet; the home folder then
    // takes its place, here and for relative names typed below.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // The time down to the second is part of the name, so exports made one after the other are
    // offered different files: one at 14:07:09 ends in 140709.
    const QString name = texts::tr(texts::exportFileName)
                             .arg(m_tabs->tabText(m_tabs->currentIndex()),
                                 QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s));
    auto *path = new QLineEdit(QDir(folder).filePath(name), dialog);
    path->setObjectName(u"exportPath"_s);
    path->setAccessibleName(texts::tr(texts::exportFile));
    path->setMinimumWidth(420);
    label->setBuddy(path);
    layout->addWidget(path);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Save)->setText(texts::tr(texts::save));
    buttons->button(QDialogButtonBox::Cancel)->setText(texts::tr(texts::cancel));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this, [this, path, folder] {
        const QString chosen = path->text().trimmed();
        // A bare name such as runs.csv lands in the offered folder, while a full path is taken as
        // typed.
        if (!chosen.isEmpty())
            exportCurrentTable(QDir::cleanPath(QDir(folder).absoluteFilePath(chosen)));
    });
    // open() returns at once, and the export runs from the accepted handler. The dialog deletes
    // itself when closed, so nothing may hold on to it or its fields afterwards.
    dialog->open();
}

// Hands the file to the store and reports when the store calls back. `source` is empty when the
// user named no engine.
void HistoryWindow::importLinkFile(const QString &path, std::optional<history::LinkSource> source)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).fileName());
    setStatus(texts::tr(texts::importing).arg(shown));
    // The window may be closed before the import ends. The QPointer is null by then, and the
    // callback leaves without touching it.
    m_store.importLinks(path, source, [window = QPointer(this), shown](const auto &result) {
        if (!window)
            return;
        const QString report = history::importReport(shown, result);
        window->setStatus(report);
        window->refresh();
        // Sent after the refresh, so that whoever listens finds the tables already read again.
        Q_EMIT window->linksImported(report);
    });
}

void HistoryWindow::askImport()
{
    // A dialog of its own, as the export's.
    auto *dialog = new QDialog(this);
    dialog->setObjectName(u"importDialog"_s);
    dialog->setWindowTitle(texts::tr(texts::importTitle));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    auto *label = new QLabel(texts::tr(texts::importPrompt), dialog);
    layout->addWidget(label);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // The field starts with the folder and a separator, so only the file's name has to be added.
    auto *path = new QLineEdit(QDir::toNativeSeparators(folder) + QDir::separator(), dialog);
    path->setObjectName(u"importPath"_s);
    path->setAccessibleName(texts::tr(texts::exportFile));
    path->setMinimumWidth(420);
    label->setBuddy(path);
    layout->addWidget(path);
    auto *sourceRow = new QHBoxLayout;
    auto *sourceLabel = new QLabel(texts::tr(texts::importSourceLabel), dialog);
    auto *source = new QComboBox(dialog);
    source->setObjectName(u"importSource"_s);
    source->setAccessibleName(texts::tr(texts::importSource));
    // No data here either: an invalid value becomes nullopt on accepting, while the engines below
    // carry their number and are cast back to LinkSource.
    source->addItem(texts::tr(texts::importSourceAuto));
    for (const auto engine :
        {history::LinkSource::google, history::LinkSource::bing, history::LinkSource::baidu})
        source->addItem(history::sourceName(engine), int(engine));
    sourceLabel->setBuddy(source);
    sourceRow->addWidget(sourceLabel);
    sourceRow->addWidget(source);
    sourceRow->addStretch();
    layout->addLayout(sourceRow);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(texts::tr(texts::importOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(texts::tr(texts::cancel));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this, [this, path, source, folder] {
        const QString chosen = path->text().trimmed();
        if (chosen.isEmpty())
            return;
        const QVariant engine = source->currentData();
        // The field was filled with the platform's separators, so they are turned back into the
        // forward slashes QDir works with before the path is joined and cleaned.
        importLinkFile(
            QDir::cleanPath(QDir(folder).absoluteFilePath(QDir::fromNativeSeparators(chosen))),
            engine.isValid() ? std::optional(history::LinkSource(engine.toInt())) : std::nullopt);
    });
    dialog->open();
}

void HistoryWindow::setStatus(const QString &text)
{
    m_status->setText(text);
    // A screen reader gets the message itself as the label's name, or the plain word for status
    // when there is no message.
    m_status->setAccessibleName(text.isEmpty() ? texts::tr(texts::status) : text);
}

} // namespace tarnel::history_window
