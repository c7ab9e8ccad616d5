// The history of runs, as the program's GUI thread sees it: every call is
// queued to the history's own thread and returns at once. What the list's
// selection needs (each template's state, each domain's place in the list) is
// kept here as well, so reading it never waits for the database.
#pragma once

#include "history/history_types.h"
#include "history/link_import.h"
#include "proof/indexable.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>

#include <functional>
#include <optional>

namespace tarnel::history {

class HistoryWriter;

class HistoryStore final : public QObject {
    Q_OBJECT
public:
    explicit HistoryStore(QString path = defaultPath(), QObject *parent = nullptr);
    // Waits a bounded time for the queued writes to be committed (see
    // HistoryWriter for the calls that wait behind another program's lock).
    ~HistoryStore() override;

    // $XDG_STATE_HOME/tarnel/history.sqlite, by default
    // ~/.local/state/tarnel/history.sqlite.
    static QString defaultPath();

    // Returns the run's number in this store, for the calls below.
    int startRun(const RunStart &start);
    // Stamped with the time of the call. The page's template rests, or ends
    // its rest, by the rule of proof/line_rest.h, in the same transaction.
    void addPage(int run, const proof::PageResult &result);
    void endRun(int run, const RunEnd &end);

    // Sets a template's rest by hand, whatever its visits say; an invalid time
    // ends it. Its next visit sets it by the rule again.
    void restTemplate(const QString &queryTemplate, const QDateTime &until);
    // Ends a rest now, and notes when, so that the visits before it no
    // longer count against the template.
    void wakeTemplate(const QString &queryTemplate);
    void setListPosition(const QString &domain, const ListPosition &position);
    // Imports the webmaster tool's export at `path` (read on the history's
    // thread, one transaction for the file); `done` is called on this
    // object's thread with what came of it, whatever it was.
    void importLinks(const QString &path, std::optional<LinkSource> source,
        std::function<void(const LinkImportResult &)> done);
    // Which of `addresses` (query pages' addresses) an imported link export
    // records a link from, to `domain`: the ladder's seen rung. Asked on the
    // history's thread, behind what is queued, and waited for at most
    // `timeoutMs`; none when the time is up. For a run's end, never for a tick.
    std::optional<QSet<QString>> seenAddresses(
        const QStringList &addresses, const QString &domain, int timeoutMs);
    // Keeps a fetch of a host's robots.txt; robotsTxt() has it from now on.
    void keepRobotsTxt(const proof::RobotsTxtCopy &copy);
    // The newest copy of the origin's robots.txt this store knows; none before ready().
    std::optional<proof::RobotsTxtCopy> robotsTxt(const std::string &origin) const;
    // Reads the templates' states and the domains' places again, for what
    // other programs on the same file wrote meanwhile.
    void refresh();

    // Empty until ready(); then every template the history knows.
    const QHash<QString, TemplateState> &templateStates() const { return m_templates; }
    std::optional<ListPosition> listPosition(const QString &domain) const;
    // The row of the runs table that run `run` (of startRun) was written to;
    // none until its start is committed.
    std::optional<qint64> rowOfRun(int run) const;
    // Every domain's place, by the domain in lower case.
    const QHash<QString, ListPosition> &listPositions() const { return m_positions; }

    bool isReady() const { return m_ready; }
    // False once the database could not be opened (after ready()); true
    // also for a file that could only be opened to read.
    bool isAvailable() const { return m_available; }
    const QString &path() const { return m_path; }
    // The message of the last problem(), if any.
    const QString &lastProblem() const { return m_lastProblem; }

    // Blocks until every call queued so far has been carried out (also one
    // waiting behind another program's lock), or the time is up. For the end of the program and for
    // tests, never for a tick.
    bool flush(int timeoutMs);

Q_SIGNALS:
    void ready();
    void problem(const QString &message);
    void templateStateChanged(const QString &queryTemplate);
    // Something was committed that a window on the history may show.
    void written();
    // Run `run` (of startRun) is row `row` of the runs table from now on.
    void runStored(int run, qint64 row);

private:
    template <typename Call> void queue(Call &&call);
    void takeState(bool available, const QList<TemplateState> &templates,
        const QHash<QString, ListPosition> &positions);

    QString m_path;
    QThread m_thread;
    HistoryWriter *m_writer = nullptr;
    int m_lastRun = 0;
    bool m_ready = false;
    bool m_available = false;
    QString m_lastProblem;
    QHash<QString, TemplateState> m_templates;
    QHash<QString, ListPosition> m_positions;
    QHash<QString, proof::RobotsTxtCopy> m_robotsTxt; // by origin
    QHash<int, qint64> m_runRows; // by run, of the runs started here
    // Places set here since the last refresh() asked: newer than what it reads.
    QSet<QString> m_positionsSetSinceRefresh;
};

} // namespace tarnel::history
