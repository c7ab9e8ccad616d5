/*
 * Carries out the history's reads and writes on one SQLite connection. Most changes go through
 * submit() into m_waiting, and drain() runs them from the front; each is a function that does one
 * whole transaction and returns done, failed or busy. A busy one has been rolled back and stays in
 * front, to be run again from its BEGIN after a pause, so later writes never overtake it. That is
 * why signals, callbacks and changes to m_runs come only after a commit or a final failure. open()
 * must come first and close() last, on the same thread, as the connection belongs to it.
 */
#include "history/history_writer.h"

#include "history/history_database.h"
#include "history/history_log.h"
#include "history/history_schema.h"
#include "history/page_counts.h"
#include "history/recorded_links.h"
#include "history/template_rest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

namespace tarnel::history {

namespace {

using namespace Qt::StringLiterals;

// Stores an empty string as NULL, so that a column tells "nothing found" in one way only.
QVariant text(const std::string &value)
{
    return value.empty() ? QVariant() : QVariant(QString::fromStdString(value));
}

// The view need not end in a null character, so its length is passed along.
QString word(proof::Outcome outcome)
{
    const std::string_view text = proof::outcomeWord(outcome);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// SQLite's primary result codes for a file another connection holds.
constexpr int sqliteBusy = 5;
constexpr int sqliteLocked = 6;

// An extended result code keeps the primary one in its low byte: 517 (busy, snapshot) & 0xff is 5.
// Without the mask such an error would count as final and the write would be dropped instead of
// retried.
bool isBusy(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == sqliteBusy || code == sqliteLocked;
}

// An invalid time becomes NULL, and timeOf() turns NULL back into an invalid time; a template that
// is not resting relies on this round trip.
QVariant milliseconds(const QDateTime &time)
{
    return time.isValid() ? QVariant(time.toMSecsSinceEpoch()) : QVariant();
}

// The value is read as UTC, whatever the machine's time zone.
QDateTime timeOf(const QVariant &value)
{
    return value.isNull() ? QDateTime()
                          : QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

} // namespace

HistoryWriter::HistoryWriter(QString path, QString connectionName)
    : m_path(std::move(path))
    , m_connectionName(std::move(connectionName))
{
}

// Opens the file and sends the store its first state. Every path ends in opened(), also the
// failing one, as the store becomes ready on that signal alone.
void HistoryWriter::open()
{
    const OpenResult result = openDatabase(m_connectionName, m_path);
    m_open = result.opened;
    m_readOnly = result.readOnly;
    const QString path = QDir::toNativeSeparators(m_path);
    // A file was moved away and a new one begun. The user is told, but opening goes on below with
    // the new file.
    if (!result.setAside.isEmpty()) {
        qCWarning(historyLog).noquote()
            << u"the history %1 could not be used (%2); it was moved to %3 and a new one begun."_s
                   .arg(path, result.error, result.setAside);
        Q_EMIT problem(QCoreApplication::translate(
            "History", "运行记录的数据库 %1 无法使用，已移到 %2，并新建了一个。")
                           .arg(path, QDir::toNativeSeparators(result.setAside)));
    }
    if (!m_open) {
        fail(u"open"_s, result.error);
        Q_EMIT opened(false, {}, {});
        return;
    }
    if (m_readOnly) {
        // The user has been told here, so a later fail() adds no second message.
        m_warned = true;
        qCWarning(historyLog).noquote()
            << u"the history %1 can only be read (%2); runs go on without being kept in it."_s.arg(
                   path, result.error);
        Q_EMIT problem(QCoreApplication::translate(
            "History", "运行记录 %1 只能读取，不能写入。运行照常进行，但新的运行不会记入运行记录。")
                           .arg(path));
    }
    // Sent before opened(), so that the store has the robots.txt copies by the time it emits
    // ready().
    Q_EMIT robotsTxtRead(readRobotsTxt());
    Q_EMIT opened(true, readTemplates(), readPositions());
}

namespace {

// The words kept in robots_txt.access. readRobotsTxt() compares with the same words, so a change
// here must be made there as well, or older rows would read as disallowAll.
QString accessWord(proof::RobotsAccess access)
{
    switch (access) {
    case proof::RobotsAccess::rules:
        return u"rules"_s;
    case proof::RobotsAccess::allowAll:
        return u"allow all"_s;
    case proof::RobotsAccess::disallowAll:
        break;
    }
    return u"disallow all"_s;
}

} // namespace

void HistoryWriter::keepRobotsTxt(const proof::RobotsTxtCopy &copy)
{
    submit([this, copy] { return writeRobotsTxt(copy); });
}

// Reads at once and not through submit(), so writes still waiting for a lock are not seen in the
// answer. The set is empty when the database is not open.
QSet<QString> HistoryWriter::recordedAddresses(const QStringList &addresses, const QString &domain)
{
    if (!m_open)
        return {};
    bool failed = false;
    QSet<QString> recorded = addressesRecorded(m_connectionName, addresses, domain, &failed);
    // Shares m_warned with fail(): after an earlier problem this one is not logged again, and
    // after this one later problems stay quiet.
    if (failed && !std::exchange(m_warned, true))
        qCWarning(historyLog) << "the history's imported links could not be read";
    return recorded;
}

// Adds a row for each fetch and leaves the older ones in place; readRobotsTxt() picks the newest.
HistoryWriter::Written HistoryWriter::writeRobotsTxt(const proof::RobotsTxtCopy &copy)
{
    if (const Written begun = begin(); begun != Written::done)
        return begun;
    QSqlQuery insert(QSqlDatabase::database(m_connectionName, false));
    insert.prepare(u"INSERT INTO robots_txt (origin, fetched_at, access, status, body)"
                   " VALUES (?, ?, ?, ?, ?)"_s);
    insert.addBindValue(QString::fromStdString(copy.origin));
    insert.addBindValue(qint64(copy.fetchedAtMs));
    insert.addBindValue(accessWord(copy.access));
    insert.addBindValue(copy.status);
    insert.addBindValue(QByteArray::fromStdString(copy.body));
    if (!insert.exec())
        return failed(u"robots.txt"_s, insert.lastError());
    return commit();
}

// Gives one copy for each origin, or an empty list when the query fails. GROUP BY matters when two
// rows of an origin share the newest fetched_at: both pass the WHERE clause, but one is returned.
QList<proof::RobotsTxtCopy> HistoryWriter::readRobotsTxt()
{
    QList<proof::RobotsTxtCopy> copies;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    // The newest fetch of each origin.
    if (!query.exec(u"SELECT origin, fetched_at, access, status, body FROM robots_txt r"
                    " WHERE fetched_at = (SELECT max(fetched_at) FROM robots_txt"
                    " WHERE origin = r.origin) GROUP BY origin"_s))
        return copies;
    while (query.next()) {
        const QString access = query.value(2).toString();
        // A word other than "rules" or "allow all" is read as disallowAll, the strictest of the
        // three.
        copies.append({.origin = query.value(0).toString().toStdString(),
            .fetchedAtMs = query.value(1).toLongLong(),
            .access = access == u"rules"_s ? proof::RobotsAccess::rules
                : access == u"allow all"_s ? proof::RobotsAccess::allowAll
                                           : proof::RobotsAccess::disallowAll,
            .status = query.value(3).toInt(),
            .body = query.value(4).toByteArray().toStdString()});
    }
    return copies;
}

// Gives the waiting writes up to closeDrainMs more, then drops and counts those left and removes
// the connection. Nothing may use the connection name afterwards.
void HistoryWriter::close()
{
    if (!m_waiting.empty() && m_open) {
        // Each try waits for the lock no longer than the time that is left.
        const QDeadlineTimer deadline(closeDrainMs);
        QSqlQuery timeout(QSqlDatabase::database(m_connectionName, false));
        while (!m_waiting.empty() && !deadline.hasExpired()) {
            // The wait inside SQLite is cut to the time left: with 200 ms to go, a try waits at
            // most 200 ms, or busyTimeoutMs if that is less. It is kept at 1 or more, since 0
            // would turn the waiting off and make the loop spin.
            timeout.exec(u"PRAGMA busy_timeout = %1"_s.arg(
                std::max<qint64>(1, std::min<qint64>(busyTimeoutMs, deadline.remainingTime()))));
            m_retrying = false;
            drain();
        }
    }
    if (const auto left = qsizetype(m_waiting.size()); left > 0) {
        qCWarning(historyLog).noquote()
            << u"the history %1 was held by another program to the end; %2 writes were lost."_s
                   .arg(QDir::toNativeSeparators(m_path))
                   .arg(left);
    }
    m_waiting.clear();
    m_open = false;
    {
        // The block ends the life of this handle before removeDatabase(), which warns and leaves
        // queries unusable while a handle to the connection still exists.
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        if (database.isOpen())
            database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Queues a write and, unless a retry is pending, runs the queue at once, so with no lock in the
// way the write is finished when this returns. Calls are dropped without notice to the caller when
// the history is not usable() or mostWaiting calls are waiting already.
void HistoryWriter::submit(Call call)
{
    if (!usable())
        return;
    if (qsizetype(m_waiting.size()) >= mostWaiting) {
        // Only the first drop is logged, or a long lock would fill the log with one line for each
        // write.
        if (!std::exchange(m_droppedWarned, true)) {
            qCWarning(historyLog).noquote()
                << u"the history %1 has been held by another program for %2 writes;"
                   " newer ones are dropped until it is free."_s
                       .arg(QDir::toNativeSeparators(m_path))
                       .arg(mostWaiting);
        }
        return;
    }
    m_waiting.push_back(std::move(call));
    // Behind a busy call, the rest waits for its retry.
    if (!m_retrying)
        drain();
}

// Runs calls in order until the queue is empty or one is busy. A call is removed only after it has
// run: busy leaves it in front for the retry, while failed removes it like done, so one bad write
// does not hold up the rest.
void HistoryWriter::drain()
{
    while (!m_waiting.empty()) {
        if (m_waiting.front()() == Written::busy) {
            retrySoon();
            return;
        }
        m_waiting.pop_front();
    }
}

void HistoryWriter::retrySoon()
{
    // One timer at a time. m_retrying also keeps submit() from trying the lock again for each new
    // call.
    if (std::exchange(m_retrying, true))
        return;
    // The flag is cleared first, so that drain() can set the next timer if the lock is still held.
    // The timer belongs to this object and runs on its thread.
    QTimer::singleShot(retryMs, this, [this] {
        m_retrying = false;
        drain();
    });
}

// Calls `then` at once when nothing waits; otherwise it takes its place in the queue and runs when
// the calls before it are done or have failed.
void HistoryWriter::afterWritten(const std::function<void()> &then)
{
    if (m_waiting.empty()) {
        then();
        return;
    }
    // Not bounded: the one waiting for it must hear.
    m_waiting.push_back([then] {
        then();
        return Written::done;
    });
}

// IMMEDIATE takes the write lock right here. A plain BEGIN would take it at the first write, so a
// transaction could read a state, such as a template's visits, and then find the file busy or
// changed.
HistoryWriter::Written HistoryWriter::begin()
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (query.exec(u"BEGIN IMMEDIATE"_s))
        return Written::done;
    return failed(u"begin"_s, query.lastError());
}

// A busy COMMIT is rolled back by failed(), so the whole call runs again, not just its last step.
HistoryWriter::Written HistoryWriter::commit()
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (query.exec(u"COMMIT"_s))
        return Written::done;
    return failed(u"commit"_s, query.lastError());
}

// Sorts an error into busy or failed, and has ended the transaction either way, so callers just
// return the result. Busy is not reported, as the call will be tried again. After a failed BEGIN
// there is nothing to roll back, and the error of that ROLLBACK is ignored.
HistoryWriter::Written HistoryWriter::failed(const QString &what, const QSqlError &error)
{
    if (!isBusy(error)) {
        fail(what, error.text());
        return Written::failed;
    }
    QSqlQuery rollback(QSqlDatabase::database(m_connectionName, false));
    rollback.exec(u"ROLLBACK"_s);
    return Written::busy;
}

void HistoryWriter::fail(const QString &what, const QString &error)
{
    // Rolls back before the check of m_warned, so that later failures, though silent, do not leave
    // a transaction open for the next BEGIN to stumble on. The connection may be closed here,
    // since open() reports its failure this way too.
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    if (database.isOpen()) {
        QSqlQuery rollback(database);
        rollback.exec(u"ROLLBACK"_s);
    }
    if (m_warned)
        return;
    m_warned = true;
    const QString path = QDir::toNativeSeparators(m_path);
    qCWarning(historyLog).noquote()
        << u"the history %1 cannot be written (%2: %3); runs go on without it."_s.arg(
               path, what, error);
    Q_EMIT problem(QCoreApplication::translate(
        "History", "运行记录 %1 无法写入（%2）。运行照常进行，但不再记入运行记录。")
                       .arg(path, error));
}

// This and the calls below copy their arguments into the queued function, which may run, or run
// again, long after the caller's values are gone.
void HistoryWriter::startRun(int run, const RunStart &start)
{
    submit([this, run, start] { return writeRunStart(run, start); });
}

void HistoryWriter::addPage(int run, const proof::PageResult &result, const QDateTime &seen)
{
    submit([this, run, result, seen] { return writePage(run, result, seen); });
}

void HistoryWriter::endRun(int run, const RunEnd &end)
{
    submit([this, run, end] { return writeRunEnd(run, end); });
}

void HistoryWriter::setRestingUntil(const QString &queryTemplate, const QDateTime &until)
{
    submit([this, queryTemplate, until] { return writeRestingUntil(queryTemplate, until); });
}

void HistoryWriter::wake(const QString &queryTemplate, const QDateTime &now)
{
    submit([this, queryTemplate, now] { return writeWake(queryTemplate, now); });
}

void HistoryWriter::setListPosition(
    const QString &domain, const ListPosition &position, const QDateTime &now)
{
    submit([this, domain, position, now] { return writeListPosition(domain, position, now); });
}

// Reads and checks the file before anything is queued, so a refused file never takes the write
// lock and a retry does not read the file again.
void HistoryWriter::importLinks(const QString &path, std::optional<LinkSource> source,
    const QDateTime &now, const ImportDone &done)
{
    using Kind = LinkImportResult::Kind;
    const ReadExport read = readLinkExportFile(path, source);
    if (const auto *refused = std::get_if<RefusedExport>(&read)) {
        done({.kind = Kind::refused, .message = refusalText(*refused)});
        return;
    }
    // The conditions under which submit() drops a call are checked here first, because a dropped
    // call would never reach `done` and the caller would wait for nothing.
    if (!usable() || qsizetype(m_waiting.size()) >= mostWaiting) {
        done({.kind = Kind::failed,
            .message = m_readOnly ? QCoreApplication::translate("LinkImport", "只能读取")
                                  : QCoreApplication::translate("LinkImport", "无法打开")});
        return;
    }
    // Only the file's name goes along with the links, not the folder it was in.
    submit([this, links = std::get<LinkExport>(read), name = QFileInfo(path).fileName(), now,
               done] { return writeImport(links, name, now, done); });
}

// Writes the whole export in one transaction, so a failure halfway leaves none of it behind.
// `done` is not called when the result is busy: the call will run again, and the caller would
// otherwise hear twice.
HistoryWriter::Written HistoryWriter::writeImport(
    const LinkExport &links, const QString &fileName, const QDateTime &now, const ImportDone &done)
{
    if (const Written begun = begin(); begun != Written::done) {
        if (begun == Written::failed)
            done({.kind = LinkImportResult::Kind::failed, .message = u"begin"_s});
        return begun;
    }
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    QSqlError error;
    LinkImportResult result = writeLinkImport(database, links, fileName, now, &error);
    Written outcome = error.isValid() ? failed(u"link import"_s, error) : Written::done;
    // The same export was imported before. The transaction is rolled back to give up the lock, and
    // this counts as done, so that drain() moves on.
    if (outcome == Written::done && result.kind == LinkImportResult::Kind::alreadyImported) {
        QSqlQuery rollback(database);
        rollback.exec(u"ROLLBACK"_s);
        done(result);
        return Written::done;
    }
    if (outcome == Written::done)
        outcome = commit();
    if (outcome == Written::failed)
        done({.kind = LinkImportResult::Kind::failed, .message = error.text()});
    if (outcome != Written::done)
        return outcome;
    done(result);
    Q_EMIT written();
    return Written::done;
}

// Writes the run's row and, once it is committed, notes its id under the store's run number. Until
// then the run's pages and end have nothing to attach to; they are queued behind this call, so
// they find the id if it succeeded.
HistoryWriter::Written HistoryWriter::writeRunStart(int run, const RunStart &start)
{
    QSqlQuery insert(QSqlDatabase::database(m_connectionName, false));
    insert.prepare(u"INSERT INTO runs (started_at, domain, speed, service) VALUES (?, ?, ?, ?)"_s);
    insert.addBindValue(start.time.toMSecsSinceEpoch());
    insert.addBindValue(start.domain.toLower());
    insert.addBindValue(start.speed);
    insert.addBindValue(start.service);
    if (const Written begun = begin(); begun != Written::done)
        return begun;
    if (!insert.exec())
        return failed(u"run start"_s, insert.lastError());
    if (const Written committed = commit(); committed != Written::done)
        return committed;
    const qint64 id = insert.lastInsertId().toLongLong();
    // Only after the commit: a start that was rolled back would leave an id with no row behind it.
    // The domain is kept in lower case, as writePage() uses it as a key of domain_pages.
    m_runs.insert(run, {.id = id, .domain = start.domain.toLower()});
    Q_EMIT runStored(run, id);
    Q_EMIT written();
    return Written::done;
}

// Writes one page result in a single transaction: the page itself, the run's totals, the domain's
// record of that address and the template's state. A reader sees all four or none.
HistoryWriter::Written HistoryWriter::writePage(
    int run, const proof::PageResult &result, const QDateTime &seen)
{
    // The run's start was never written, so the page has no row to belong to and is dropped. No
    // transaction is open yet, so there is nothing to roll back.
    const auto found = m_runs.constFind(run);
    if (found == m_runs.constEnd())
        return Written::failed;
    if (const Written begun = begin(); begun != Written::done)
        return begun;
    const QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    const QString queryTemplate = QString::fromStdString(result.queryTemplate);
    const QString address = QString::fromStdString(result.address);
    const QString outcome = word(result.outcome);
    const qint64 at = seen.toMSecsSinceEpoch();
    const proof::Evidence &evidence = result.evidence;
    // Linked and named pages both count as sightings of the domain and get a line in domain_pages;
    // other outcomes only update a line that is there already.
    const bool sighted
        = result.outcome == proof::Outcome::linked || result.outcome == proof::Outcome::named;

    QSqlQuery page(database);
    page.prepare(u"INSERT INTO pages (run_id, page, template, address, outcome, link_href,"
                 " link_rel, robots, reason, shown_address, seen_at, indexable, index_reason,"
                 " status, canonical, robots_txt)"
                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    // The values are bound by position, so their order must match the column list above. Empty
    // evidence and a status of 0 or less are stored as NULL.
    for (const QVariant &value :
        {QVariant(found->id), QVariant(result.page), QVariant(queryTemplate), QVariant(address),
            QVariant(outcome), text(evidence.linkHref), text(evidence.linkRel),
            text(evidence.robots), text(evidence.reason), text(evidence.shownAddress), QVariant(at),
            text(evidence.indexable), text(evidence.indexReason),
            evidence.status > 0 ? QVariant(evidence.status) : QVariant(), text(evidence.canonical),
            text(evidence.robotsTxt)})
        page.addBindValue(value);
    if (!page.exec())
        return failed(u"page"_s, page.lastError());
    // Run after the insert, so that the totals include this page. On false the transaction has
    // been rolled back already.
    if (!countPages(found->id))
        return Written::failed;

    QSqlQuery sighting(database);
    if (sighted) {
        // On a repeat sighting first_seen is left out of the update and so keeps its value. A page
        // seen at 1000 and again at 5000 has first_seen 1000, last_seen 5000 and times 2.
        sighting.prepare(
            u"INSERT INTO domain_pages (domain, address, template, first_seen,"
            " last_seen, times, last_visit, last_outcome, link_href, link_rel, robots,"
            " indexable, index_reason)"
            " VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (domain, address)"
            " DO UPDATE SET template = excluded.template, last_seen = excluded.last_seen,"
            " times = times + 1, last_visit = excluded.last_visit,"
            " last_outcome = excluded.last_outcome, link_href = excluded.link_href,"
            " link_rel = excluded.link_rel, robots = excluded.robots,"
            " indexable = excluded.indexable, index_reason = excluded.index_reason"_s);
        for (const QVariant &value : {QVariant(found->domain), QVariant(address),
                 QVariant(queryTemplate), QVariant(at), QVariant(at), QVariant(at),
                 QVariant(outcome), text(evidence.linkHref), text(evidence.linkRel),
                 text(evidence.robots), text(evidence.indexable), text(evidence.indexReason)})
            sighting.addBindValue(value);
    } else {
        // A page that once linked and now does not: its line says so.
        sighting.prepare(u"UPDATE domain_pages SET last_visit = ?, last_outcome = ?"
                         " WHERE domain = ? AND address = ?"_s);
        // Leaves last_seen and times alone: if the page above is visited at 9000 without a
        // sighting, last_visit becomes 9000 and last_seen stays 5000. For an address never sighted
        // the UPDATE matches no row, which is not an error.
        for (const QVariant &value :
            {QVariant(at), QVariant(outcome), QVariant(found->domain), QVariant(address)})
            sighting.addBindValue(value);
    }
    if (!sighting.exec())
        return failed(u"domain pages"_s, sighting.lastError());

    if (!updateTemplate(queryTemplate,
            {.time = seen,
                .outcome = result.outcome,
                .unindexable = QString::fromStdString(proof::unindexableWord(evidence))}))
        return Written::failed;
    if (const Written committed = commit(); committed != Written::done)
        return committed;
    // Read back after the commit, so the store gets the state as it was stored, with the visit
    // counted and the new rest.
    Q_EMIT templateChanged(readTemplate(queryTemplate));
    Q_EMIT written();
    return Written::done;
}

// The run's totals, from the pages it holds: nothing counted that is not there.
bool HistoryWriter::countPages(qint64 runId)
{
    // Must run inside the caller's transaction. The totals are set from a fresh count rather than
    // increased by one, so running it twice gives the same numbers.
    const QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    QHash<qint64, proof::RunCounts> runs;
    // The qualified name is needed, since the member function of the same name hides the free one.
    if (QSqlError error; !history::countPages(database, runId, &runs, &error)) {
        failed(u"run counts"_s, error);
        return false;
    }
    // A run missing from the result gives a default RunCounts.
    const proof::RunCounts counts = runs.value(runId);
    QSqlQuery update(database);
    update.prepare(u"UPDATE runs SET requested = ?, shown = ?, named = ?, linked = ?,"
                   " nofollow = ? WHERE id = ?"_s);
    for (const QVariant &value :
        {QVariant(counts.requested), QVariant(counts.shown), QVariant(counts.named),
            QVariant(counts.linked), QVariant(counts.nofollow), QVariant(runId)})
        update.addBindValue(value);
    if (update.exec())
        return true;
    failed(u"run counts"_s, update.lastError());
    return false;
}

// A visit, and the resting time the rest rule gives the template after it.
bool HistoryWriter::updateTemplate(const QString &queryTemplate, const Visit &visit)
{
    // Read inside the transaction that writePage() began. The lock it holds keeps another process
    // from adding a visit between this read and the write below, which would be lost from
    // `recent`.
    TemplateState state = readTemplate(queryTemplate);
    // Newest first, as encodeVisits() expects. With recentVisits at 5, a sixth visit pushes out
    // the oldest, while the visits column goes on counting all of them.
    state.recent.prepend(visit);
    while (state.recent.size() > recentVisits)
        state.recent.removeLast();
    // The rest follows the visits in the same transaction: no reader ever
    // sees a visit that should have started (or ended) one without it.
    QSqlQuery upsert(QSqlDatabase::database(m_connectionName, false));
    upsert.prepare(u"INSERT INTO templates (template, visits, last_visit, recent, resting_until)"
                   " VALUES (?, 1, ?, ?, ?) ON CONFLICT (template) DO UPDATE SET"
                   " visits = visits + 1, last_visit = excluded.last_visit,"
                   " recent = excluded.recent, resting_until = excluded.resting_until"_s);
    upsert.addBindValue(queryTemplate);
    upsert.addBindValue(visit.time.toMSecsSinceEpoch());
    upsert.addBindValue(encodeVisits(state.recent));
    // Worked out anew from the trimmed visits on each visit, so it also replaces a rest set by
    // hand. An invalid time is stored as NULL and ends the rest.
    upsert.addBindValue(milliseconds(restingUntil(state)));
    if (upsert.exec())
        return true;
    failed(u"template"_s, upsert.lastError());
    return false;
}

// A template without a row, or a failed query, gives a state with the name alone: no visits, not
// resting, never woken. updateTemplate() builds on that for a first visit.
TemplateState HistoryWriter::readTemplate(const QString &queryTemplate)
{
    TemplateState state{.queryTemplate = queryTemplate};
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(
        u"SELECT visits, recent, resting_until, woken_at FROM templates WHERE template = ?"_s);
    query.addBindValue(queryTemplate);
    if (query.exec() && query.next()) {
        state.visits = query.value(0).toInt();
        state.recent = decodeVisits(query.value(1).toString());
        state.restingUntil = timeOf(query.value(2));
        state.wokenAt = timeOf(query.value(3));
    }
    return state;
}

// Returns an empty list when the query fails; the failure is not reported.
QList<TemplateState> HistoryWriter::readTemplates()
{
    QList<TemplateState> states;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT template, visits, recent, resting_until, woken_at FROM templates"_s))
        return states;
    while (query.next()) {
        states.append({.queryTemplate = query.value(0).toString(),
            .visits = query.value(1).toInt(),
            .recent = decodeVisits(query.value(2).toString()),
            .restingUntil = timeOf(query.value(3)),
            .wokenAt = timeOf(query.value(4))});
    }
    return states;
}

void HistoryWriter::readState()
{
    if (!m_open)
        return;
    // A file that can only be read takes no writes, so there is nothing to wait behind and the
    // state is read directly.
    if (m_readOnly) {
        Q_EMIT stateRead(readTemplates(), readPositions());
        return;
    }
    // Behind the writes before it, so that it reads what they wrote.
    submit([this] {
        // Starts no transaction and cannot be busy, so it always counts as done and leaves the
        // queue.
        Q_EMIT stateRead(readTemplates(), readPositions());
        return Written::done;
    });
}

QHash<QString, ListPosition> HistoryWriter::readPositions()
{
    QHash<QString, ListPosition> positions;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    // A NULL next_line becomes an empty string, which ListPosition takes to mean the index alone.
    if (!query.exec(u"SELECT domain, position, coalesce(next_line, '') FROM domain_positions"_s))
        return positions;
    while (query.next())
        positions.insert(query.value(0).toString(),
            {.index = query.value(1).toInt(), .next = query.value(2).toString()});
    return positions;
}

HistoryWriter::Written HistoryWriter::writeRunEnd(int run, const RunEnd &end)
{
    // As in writePage(), a run whose start was not written has no row to update, and its end is
    // dropped.
    const auto found = m_runs.constFind(run);
    if (found == m_runs.constEnd())
        return Written::failed;
    QSqlQuery update(QSqlDatabase::database(m_connectionName, false));
    update.prepare(u"UPDATE runs SET ended_at = ?, outcome = ?, reason = ? WHERE id = ?"_s);
    update.addBindValue(end.time.toMSecsSinceEpoch());
    update.addBindValue(end.outcome);
    // No reason is stored as NULL rather than as an empty text.
    update.addBindValue(end.reason.isEmpty() ? QVariant() : QVariant(end.reason));
    update.addBindValue(found->id);
    if (const Written begun = begin(); begun != Written::done)
        return begun;
    if (!update.exec())
        return failed(u"run end"_s, update.lastError());
    if (const Written committed = commit(); committed != Written::done)
        return committed;
    Q_EMIT written();
    return Written::done;
}

// Sets only the rest. A template not seen before gets a row with 0 visits, so that its first real
// visit makes it 1; for a known one the visits and woken_at stay as they are. An invalid `until`
// is stored as NULL.
HistoryWriter::Written HistoryWriter::writeRestingUntil(
    const QString &queryTemplate, const QDateTime &until)
{
    QSqlQuery upsert(QSqlDatabase::database(m_connectionName, false));
    upsert.prepare(
        u"INSERT INTO templates (template, visits, resting_until) VALUES (?, 0, ?)"
        " ON CONFLICT (template) DO UPDATE SET resting_until = excluded.resting_until"_s);
    upsert.addBindValue(queryTemplate);
    upsert.addBindValue(milliseconds(until));
    if (const Written begun = begin(); begun != Written::done)
        return begun;
    if (!upsert.exec())
        return failed(u"template"_s, upsert.lastError());
    if (const Written committed = commit(); committed != Written::done)
        return committed;
    Q_EMIT templateChanged(readTemplate(queryTemplate));
    Q_EMIT written();
    return Written::done;
}

// Ends the rest and notes the time in one statement, so neither is ever stored without the other.
// Unlike the rest set by hand, this creates no row: a template the table does not know stays
// unknown.
HistoryWriter::Written HistoryWriter::writeWake(const QString &queryTemplate, const QDateTime &now)
{
    QSqlQuery update(QSqlDatabase::database(m_connectionName, false));
    update.prepare(u"UPDATE templates SET resting_until = NULL, woken_at = ? WHERE template = ?"_s);
    update.addBindValue(now.toMSecsSinceEpoch());
    update.addBindValue(queryTemplate);
    if (const Written begun = begin(); begun != Written::done)
        return begun;
    if (!update.exec())
        return failed(u"template"_s, update.lastError());
    if (const Written committed = commit(); committed != Written::done)
        return committed;
    Q_EMIT templateChanged(readTemplate(queryTemplate));
    Q_EMIT written();
    return Written::done;
}

// Keeps one row for each domain, replaced as a whole on each call. `now` is the time the place was
// set, not the time a delayed write got through.
HistoryWriter::Written HistoryWriter::writeListPosition(
    const QString &domain, const ListPosition &position, const QDateTime &now)
{
    QSqlQuery upsert(QSqlDatabase::database(m_connectionName, false));
    upsert.prepare(u"INSERT INTO domain_positions (domain, position, next_line, updated_at)"
                   " VALUES (?, ?, ?, ?) ON CONFLICT (domain) DO UPDATE SET"
                   " position = excluded.position, next_line = excluded.next_line,"
                   " updated_at = excluded.updated_at"_s);
    upsert.addBindValue(domain.toLower());
    upsert.addBindValue(position.index);
    upsert.addBindValue(position.next);
    upsert.addBindValue(now.toMSecsSinceEpoch());
    if (const Written begun = begin(); begun != Written::done)
        return begun;
    if (!upsert.exec())
        return failed(u"list position"_s, upsert.lastError());
    // No signal follows, unlike after the run and template writes: the store put the place in its
    // own cache before it queued this call.
    return commit();
}

} // namespace tarnel::history
