/*
 * Runs the GUI side of the run history. Calls are posted as functors to a HistoryWriter that lives
 * on its own thread, and its signals come back to this object's thread to fill the in-memory
 * templates, places, robots.txt copies and run rows. Reads are answered from those caches, except
 * for seenAddresses() and flush(), which block on a semaphore up to a time limit. One queue
 * carries the calls, so the writer gets them in the order they were made, with open() first and
 * close() last. The caches have no lock, so callers must stay on this object's thread too.
 */
#include "history/history_store.h"

#include "history/history_writer.h"

#include <QDir>
#include <QSemaphore>

#include <atomic>
#include <memory>

namespace tarnel::history {

namespace {

using namespace Qt::StringLiterals;

// One connection name per store, since a connection belongs to one thread.
QString connectionName()
{
    // Atomic, as stores may be built on different threads; the first store gets
    // "tarnel-history-1", the next "tarnel-history-2".
    static std::atomic<int> next{0};
    return u"tarnel-history-%1"_s.arg(++next);
}

// Longer than the writer gives the calls still waiting at its close.
constexpr int drainTimeoutMs = HistoryWriter::closeDrainMs + 3000;

} // namespace

// The writer gets no parent, because an object with a parent cannot be moved to another thread;
// the destructor deletes it instead. The signals are connected before the thread starts, so what
// open() emits is not missed.
HistoryStore::HistoryStore(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_writer(new HistoryWriter(m_path, connectionName()))
{
    m_thread.setObjectName(u"tarnel history"_s);
    m_writer->moveToThread(&m_thread);
    connect(m_writer, &HistoryWriter::opened, this, &HistoryStore::takeState);
    connect(m_writer, &HistoryWriter::problem, this, [this](const QString &message) {
        m_lastProblem = message;
        Q_EMIT problem(message);
    });
    connect(m_writer, &HistoryWriter::templateChanged, this, [this](const TemplateState &state) {
        m_templates.insert(state.queryTemplate, state);
        Q_EMIT templateStateChanged(state.queryTemplate);
    });
    connect(m_writer, &HistoryWriter::written, this, &HistoryStore::written);
    connect(m_writer, &HistoryWriter::robotsTxtRead, this,
        [this](const QList<proof::RobotsTxtCopy> &copies) {
            for (const proof::RobotsTxtCopy &copy : copies) {
                const QString origin = QString::fromStdString(copy.origin);
                // A copy kept here meanwhile is newer.
                if (!m_robotsTxt.contains(origin))
                    m_robotsTxt.insert(origin, copy);
            }
        });
    connect(m_writer, &HistoryWriter::runStored, this, [this](int run, qint64 row) {
        m_runRows.insert(run, row);
        Q_EMIT runStored(run, row);
    });
    connect(m_writer, &HistoryWriter::stateRead, this,
        [this](
            const QList<TemplateState> &templates, const QHash<QString, ListPosition> &positions) {
            for (const TemplateState &state : templates)
                m_templates.insert(state.queryTemplate, state);
            // This answer may have been read before a place set here was written. Such a place is
            // in m_positionsSetSinceRefresh and keeps its value; the others take what the database
            // holds.
            for (auto position = positions.begin(); position != positions.end(); ++position) {
                if (!m_positionsSetSinceRefresh.contains(position.key()))
                    m_positions.insert(position.key(), position.value());
            }
        });
    // The order of these two does not matter to open(): a call posted before the thread's event
    // loop runs waits in the queue for it.
    m_thread.start();
    queue([writer = m_writer] { writer->open(); });
}

HistoryStore::~HistoryStore()
{
    // Quit from the queue's end: a quit from here would leave what is queued
    // behind it unwritten.
    queue([writer = m_writer] {
        writer->close();
        QThread::currentThread()->quit();
    });
    // The limit is 3000 ms above closeDrainMs, so that close() can use up its own time and still
    // shut the connection before the thread is terminated.
    if (!m_thread.wait(drainTimeoutMs)) {
        // A write stuck behind another process's lock: what is committed stays.
        m_thread.terminate();
        m_thread.wait();
    }
    // The thread has ended by now on both paths, so nothing runs in the writer while it is
    // deleted.
    delete m_writer;
}

QString HistoryStore::defaultPath()
{
    // Qt 6.4 knows no state location; this is the XDG rule for it.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rule ignores a relative path: XDG_STATE_HOME=state gives
    // ~/.local/state/tarnel/history.sqlite, just as an unset one does.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + u"/.local/state"_s;
    return state + u"/tarnel/history.sqlite"_s;
}

// Runs `call` on the writer's thread, behind the calls posted before it. It must capture its
// arguments by value, since the caller has usually returned by the time it runs.
template <typename Call> void HistoryStore::queue(Call &&call)
{
    QMetaObject::invokeMethod(m_writer, std::forward<Call>(call), Qt::QueuedConnection);
}

// Takes the writer's one answer to open(). It comes on failure too, with empty lists, so ready()
// is emitted either way and isAvailable() tells the two apart.
void HistoryStore::takeState(bool available, const QList<TemplateState> &templates,
    const QHash<QString, ListPosition> &positions)
{
    for (const TemplateState &state : templates)
        m_templates.insert(state.queryTemplate, state);
    // What was set here before the database answered is newer.
    for (auto position = positions.begin(); position != positions.end(); ++position) {
        if (!m_positions.contains(position.key()))
            m_positions.insert(position.key(), position.value());
    }
    m_ready = true;
    m_available = available;
    Q_EMIT ready();
}

int HistoryStore::startRun(const RunStart &start)
{
    // Numbers start at 1 and are given out before the row exists, so the caller need not wait for
    // the database; m_runRows links them to rows later.
    const int run = ++m_lastRun;
    queue([writer = m_writer, run, start] { writer->startRun(run, start); });
    return run;
}

void HistoryStore::addPage(int run, const proof::PageResult &result)
{
    // Taken here and not in the writer, where the call may wait behind a lock and would get too
    // late a time.
    const QDateTime seen = QDateTime::currentDateTimeUtc();
    queue([writer = m_writer, run, result, seen] { writer->addPage(run, result, seen); });
}

void HistoryStore::endRun(int run, const RunEnd &end)
{
    queue([writer = m_writer, run, end] { writer->endRun(run, end); });
}

void HistoryStore::restTemplate(const QString &queryTemplate, const QDateTime &until)
{
    queue([writer = m_writer, queryTemplate, until] {
        writer->setRestingUntil(queryTemplate, until);
    });
}

void HistoryStore::wakeTemplate(const QString &queryTemplate)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    queue([writer = m_writer, queryTemplate, now] { writer->wake(queryTemplate, now); });
}

void HistoryStore::importLinks(const QString &path, std::optional<LinkSource> source,
    std::function<void(const LinkImportResult &)> done)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The writer calls this on its own thread, so the result is posted back to this object. If the
    // store is destroyed first, the posted call is discarded with it.
    HistoryWriter::ImportDone back
        = [this, done = std::move(done)](const LinkImportResult &result) {
              QMetaObject::invokeMethod(
                  this, [done, result] { done(result); }, Qt::QueuedConnection);
          };
    queue([writer = m_writer, path, source, now, back = std::move(back)] {
        writer->importLinks(path, source, now, back);
    });
}

void HistoryStore::refresh()
{
    // Cleared before the read is queued: places set earlier are queued ahead of it and will be
    // read back, while those set from now on are newer than its answer.
    m_positionsSetSinceRefresh.clear();
    queue([writer = m_writer] { writer->readState(); });
}

void HistoryStore::setListPosition(const QString &domain, const ListPosition &position)
{
    // Kept at once, so that listPosition() has it before it is written. The key is in lower case
    // here, in the lookup and in the table, so "Example.com" and "example.com" share one place.
    m_positions.insert(domain.toLower(), position);
    m_positionsSetSinceRefresh.insert(domain.toLower());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    queue([writer = m_writer, domain, position, now] {
        writer->setListPosition(domain, position, now);
    });
}

void HistoryStore::keepRobotsTxt(const proof::RobotsTxtCopy &copy)
{
    m_robotsTxt.insert(QString::fromStdString(copy.origin), copy);
    queue([writer = m_writer, copy] { writer->keepRobotsTxt(copy); });
}

std::optional<proof::RobotsTxtCopy> HistoryStore::robotsTxt(const std::string &origin) const
{
    const auto found = m_robotsTxt.constFind(QString::fromStdString(origin));
    if (found == m_robotsTxt.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<ListPosition> HistoryStore::listPosition(const QString &domain) const
{
    const auto found = m_positions.constFind(domain.toLower());
    if (found == m_positions.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<qint64> HistoryStore::rowOfRun(int run) const
{
    const auto found = m_runRows.constFind(run);
    if (found == m_runRows.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QSet<QString>> HistoryStore::seenAddresses(
    const QStringList &addresses, const QString &domain, int timeoutMs)
{
    // Shared: an answer after the time is up lands here unread.
    struct Answer {
        QSemaphore done;
        QSet<QString> addresses;
    };
    auto answer = std::make_shared<Answer>();
    // The set is filled before release() and read only after tryAcquire() has succeeded, so the
    // two threads never touch it together.
    queue([writer = m_writer, answer, addresses, domain] {
        answer->addresses = writer->recordedAddresses(addresses, domain);
        answer->done.release();
    });
    if (!answer->done.tryAcquire(1, timeoutMs))
        return std::nullopt;
    return answer->addresses;
}

bool HistoryStore::flush(int timeoutMs)
{
    auto done = std::make_shared<QSemaphore>();
    // Reaching the front of the thread's queue is not enough, since writes may still wait in the
    // writer for a lock; afterWritten() releases the semaphore behind them.
    queue([writer = m_writer, done] { writer->afterWritten([done] { done->release(); }); });
    return done->tryAcquire(1, timeoutMs);
}

} // namespace tarnel::history
