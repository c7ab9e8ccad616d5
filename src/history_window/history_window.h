// The window on the history, "运行记录": the runs, newest first, of every
// domain or of one, with the query pages of the one selected; the pages that
// link to or name a domain, with a chart of its runs; and each query
// template's recent outcomes and rest. It shows what the history's reader
// returns, read on the GUI thread from a connection of the reader's own, the
// runs as the view scrolls to them; what it changes (waking a template) goes
// through the store. Its texts are in window_texts.h.
#pragma once

#include "history/link_export.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tarnel::history {
class HistoryReader;
class HistoryStore;
} // namespace tarnel::history

namespace tarnel::history_window {

class DomainChart;
class HistoryTable;

class HistoryWindow final : public QWidget {
    Q_OBJECT
public:
    explicit HistoryWindow(history::HistoryStore &store, QWidget *parent = nullptr);
    ~HistoryWindow() override;

    // Writes the table in view to `path` as CSV; an error message, or empty.
    QString exportCurrentTable(const QString &path);
    // Imports the webmaster tool's export at `path` into the history; the
    // status line, then linksImported(), tell what came of it.
    void importLinkFile(const QString &path, std::optional<history::LinkSource> source = {});
    // The rows selected in the table in view, as text; also put on the clipboard.
    QString copySelection();
    // Selects run `run` of the store (the number HistoryStore::startRun gave
    // it) in the runs tab and scrolls to it, as soon as the history holds
    // it; the domain filtered on gives way when the run is another's.
    void selectRun(int run);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // The tables were read again (after opening, and after the history changed).
    void refreshed();
    // An import ended, as the status line tells it; the tables are read again.
    void linksImported(const QString &report);

private:
    QTableView *addTable(HistoryTable *table, const QString &name, const QString &accessibleName);
    void connectDatabase();
    void refresh();
    // The domain the runs are filtered on; empty: every domain.
    QString runDomain() const;
    void showRuns(int count);
    void filterRuns();
    void showRun();
    void showWantedRun();
    // The row of the runs table that holds run `id`, reading on as far as
    // needed; -1 when none does.
    int rowOfRun(qint64 id);
    void showDomain();
    void templateSelected();
    void openAddress(const QModelIndex &index);
    void askExport();
    void askImport();
    void wakeTemplate();
    void setStatus(const QString &text);
    QTableView *viewInSight() const;

    history::HistoryStore &m_store;
    std::unique_ptr<history::HistoryReader> m_reader;
    QTimer m_refreshSoon;

    QTabWidget *m_tabs = nullptr;
    HistoryTable *m_runs = nullptr;
    HistoryTable *m_runPages = nullptr;
    HistoryTable *m_domainPages = nullptr;
    HistoryTable *m_templates = nullptr;
    QTableView *m_runsView = nullptr;
    QTableView *m_runPagesView = nullptr;
    QTableView *m_domainView = nullptr;
    QTableView *m_templatesView = nullptr;
    QPointer<QTableView> m_lastFocused;
    QComboBox *m_runDomain = nullptr;
    QComboBox *m_domains = nullptr;
    QLabel *m_ladder = nullptr;
    DomainChart *m_chart = nullptr;
    QPushButton *m_wake = nullptr;
    QLabel *m_status = nullptr;
    std::optional<int> m_wantedRun; // of selectRun, until it is in sight
};

} // namespace tarnel::history_window
