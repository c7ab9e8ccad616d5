// The history's own thread: it holds the one writing connection, made and
// used on that thread, and commits each call in a transaction of its own.
//
// A call that finds the file held by another program for longer than the
// busy timeout is not lost: it waits, with every call after it, in order,
// and is tried again until the file is free or the history closes. At most
// mostWaiting calls wait; past that a new call is dropped, and the history
// says so once. At the close the waiting calls get at most closeDrainMs.
#pragma once

#include "history/history_types.h"
#include "history/link_import.h"
#include "proof/indexable.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>

#include <deque>
#include <functional>
#include <optional>

class QSqlError;

namespace tarnel::history {

class HistoryWriter final : public QObject {
    Q_OBJECT
public:
    explicit HistoryWriter(QString path, QString connectionName);

    static constexpr qsizetype mostWaiting = 10000;
    static constexpr int retryMs = 100;
    static constexpr int closeDrainMs = 7000;

    // Each runs on the writer's thread; the store queues them there.
    void open();
    void startRun(int run, const RunStart &start);
    void addPage(int run, const proof::PageResult &result, const QDateTime &seen);
    void endRun(int run, const RunEnd &end);
    void setRestingUntil(const QString &queryTemplate, const QDateTime &until);
    void wake(const QString &queryTemplate, const QDateTime &now);
    void setListPosition(const QString &domain, const ListPosition &position, const QDateTime &now);
    // Reads the export at `path` (here, off the GUI thread) and takes its
    // links in a transaction of their own; `done` hears what came of it,
    // on this thread, whatever it was.
    using ImportDone = std::function<void(const LinkImportResult &)>;
    void importLinks(const QString &path, std::optional<LinkSource> source, const QDateTime &now,
        const ImportDone &done);
    void keepRobotsTxt(const proof::RobotsTxtCopy &copy);
    // Which of `addresses` the imported links record a link from, to `domain`
    // (recorded_links.h); none while the database is not open.
    QSet<QString> recordedAddresses(const QStringList &addresses, const QString &domain);
    // What the list's selection needs, read again (other programs may have written).
    void readState();
    // Runs `then` once every call before it has been carried out (or dropped).
    void afterWritten(const std::function<void()> &then);
    // Tries the waiting calls for at most closeDrainMs, then closes.
    void close();
    // True when the file could only be opened to read: runs are not kept.
    bool isReadOnly() const { return m_readOnly; }

Q_SIGNALS:
    // A database could not be opened or written, or a broken one was moved
    // aside. Given once per writer, in Chinese for the user.
    void problem(const QString &message);
    // Opened (or not), with what the list's selection needs from it at hand.
    void opened(bool available, const QList<tarnel::history::TemplateState> &templates,
        const QHash<QString, ListPosition> &positions);
    void templateChanged(const tarnel::history::TemplateState &state);
    // The newest copy of each host's robots.txt, once opened (before opened()).
    void robotsTxtRead(const QList<tarnel::proof::RobotsTxtCopy> &copies);
    void stateRead(const QList<tarnel::history::TemplateState> &templates,
        const QHash<QString, ListPosition> &positions);
    // Something was committed that the window may show.
    void written();
    // Run `run` of the calls above is row `id` of the runs table.
    void runStored(int run, qint64 id);

private:
    struct Run {
        qint64 id = 0;
        QString domain = {};
    };
    // What became of a call: `busy` waits and is tried again.
    enum class Written { done, busy, failed };
    using Call = std::function<Written()>;

    bool usable() const { return m_open && !m_readOnly; }
    void submit(Call call);
    void drain();
    void retrySoon();
    Written begin();
    Written commit();
    // A statement failed: `busy` when another program held the file, else
    // the failure is told (once).
    Written failed(const QString &what, const QSqlError &error);
    void fail(const QString &what, const QString &error);
    Written writeRunStart(int run, const RunStart &start);
    Written writePage(int run, const proof::PageResult &result, const QDateTime &seen);
    Written writeRunEnd(int run, const RunEnd &end);
    Written writeRestingUntil(const QString &queryTemplate, const QDateTime &until);
    Written writeWake(const QString &queryTemplate, const QDateTime &now);
    Written writeRobotsTxt(const proof::RobotsTxtCopy &copy);
    QList<proof::RobotsTxtCopy> readRobotsTxt();
    Written writeListPosition(
        const QString &domain, const ListPosition &position, const QDateTime &now);
    Written writeImport(const LinkExport &links, const QString &fileName, const QDateTime &now,
        const ImportDone &done);
    bool countPages(qint64 runId);
    bool updateTemplate(const QString &queryTemplate, const Visit &visit);
    TemplateState readTemplate(const QString &queryTemplate);
    QList<TemplateState> readTemplates();
    QHash<QString, ListPosition> readPositions();

    QString m_path = {};
    QString m_connectionName = {};
    bool m_open = false;
    bool m_readOnly = false;
    bool m_warned = false;
    bool m_droppedWarned = false;
    bool m_retrying = false; // a retry is due; new calls only wait behind
    std::deque<Call> m_waiting;
    QHash<int, Run> m_runs;
};

} // namespace tarnel::history
