#include "history/history_schema.h"

#include "history/page_counts.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace tarnel::history {

namespace {

using namespace Qt::StringLiterals;

// Runs and the query pages each one showed.
const QStringList version1 = {
    u"CREATE TABLE runs (id INTEGER PRIMARY KEY, started_at INTEGER NOT NULL,"
    " domain TEXT NOT NULL, speed INTEGER NOT NULL DEFAULT 0, service TEXT NOT NULL,"
    " ended_at INTEGER, outcome TEXT, reason TEXT)"_s,
    u"CREATE TABLE pages (id INTEGER PRIMARY KEY, run_id INTEGER NOT NULL REFERENCES runs(id),"
    " page INTEGER NOT NULL, template TEXT NOT NULL, address TEXT NOT NULL,"
    " outcome TEXT NOT NULL, link_href TEXT, link_rel TEXT, robots TEXT, reason TEXT,"
    " shown_address TEXT, seen_at INTEGER NOT NULL)"_s,
    u"CREATE INDEX pages_by_run ON pages (run_id, page)"_s,
};

// Counts kept on each run (counted by recount()), the pages that link to or
// name each domain, each template's state (fillTemplates()), and where each
// domain's last run stopped in the list: what the window and the list's
// selection read without scanning every page.
const QStringList version2 = {
    u"ALTER TABLE runs ADD COLUMN requested INTEGER NOT NULL DEFAULT 0"_s,
    u"ALTER TABLE runs ADD COLUMN shown INTEGER NOT NULL DEFAULT 0"_s,
    u"ALTER TABLE runs ADD COLUMN named INTEGER NOT NULL DEFAULT 0"_s,
    u"ALTER TABLE runs ADD COLUMN linked INTEGER NOT NULL DEFAULT 0"_s,
    u"ALTER TABLE runs ADD COLUMN nofollow INTEGER NOT NULL DEFAULT 0"_s,
    u"CREATE INDEX runs_by_time ON runs (started_at)"_s,
    u"CREATE INDEX runs_by_domain ON runs (domain, started_at)"_s,
    u"CREATE INDEX pages_by_template ON pages (template, seen_at)"_s,
    u"CREATE TABLE domain_pages (domain TEXT NOT NULL, address TEXT NOT NULL,"
    " template TEXT NOT NULL, first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL,"
    " times INTEGER NOT NULL, last_visit INTEGER NOT NULL, last_outcome TEXT NOT NULL,"
    " link_href TEXT, link_rel TEXT, robots TEXT, PRIMARY KEY (domain, address))"_s,
    u"CREATE INDEX domain_pages_by_time ON domain_pages (domain, last_seen)"_s,
    u"INSERT INTO domain_pages SELECT r.domain, p.address, p.template, min(p.seen_at),"
    " max(p.seen_at), count(*), max(p.seen_at), 'unknown', NULL, NULL, NULL"
    " FROM pages p JOIN runs r ON r.id = p.run_id WHERE p.outcome IN ('linked', 'named')"
    " GROUP BY r.domain, p.address"_s,
    // The evidence of the latest sighting, and the outcome of the latest visit.
    u"UPDATE domain_pages SET"
    " (link_href, link_rel, robots) = (SELECT p.link_href, p.link_rel, p.robots FROM pages p"
    "   JOIN runs r ON r.id = p.run_id WHERE r.domain = domain_pages.domain"
    "   AND p.address = domain_pages.address AND p.outcome IN ('linked', 'named')"
    "   ORDER BY p.seen_at DESC LIMIT 1),"
    " (last_visit, last_outcome) = (SELECT p.seen_at, p.outcome FROM pages p"
    "   JOIN runs r ON r.id = p.run_id WHERE r.domain = domain_pages.domain"
    "   AND p.address = domain_pages.address ORDER BY p.seen_at DESC LIMIT 1)"_s,
    u"CREATE TABLE templates (template TEXT PRIMARY KEY, visits INTEGER NOT NULL,"
    " last_visit INTEGER, recent TEXT NOT NULL DEFAULT '', resting_until INTEGER,"
    " woken_at INTEGER)"_s,
    u"CREATE TABLE domain_positions (domain TEXT PRIMARY KEY, position INTEGER NOT NULL,"
    " updated_at INTEGER NOT NULL)"_s,
};

// The line each domain's next run starts at, beside its index: a list edited
// between runs moves the line, and the run goes on from it.
const QStringList version3 = {
    u"ALTER TABLE domain_positions ADD COLUMN next_line TEXT"_s,
};

// Version 4 counts every run's nofollow again (recount()): links marked ugc
// or sponsored, or nofollow for one crawler, are not followed either, and the
// runs' counts of earlier versions left them out.

// Links that the search engines' webmaster tools exported, as the user
// imported them: each file once (by its hash), with when and whose it was;
// each link once for each source, whichever files held it. A date or target
// that the export did not give is ''.
const QStringList version5 = {
    u"CREATE TABLE link_imports (id INTEGER PRIMARY KEY, imported_at INTEGER NOT NULL,"
    " source TEXT NOT NULL, form TEXT NOT NULL, file_name TEXT NOT NULL,"
    " file_hash TEXT NOT NULL UNIQUE, links INTEGER NOT NULL, added INTEGER NOT NULL,"
    " matched INTEGER NOT NULL)"_s,
    u"CREATE TABLE imported_links (import_id INTEGER NOT NULL REFERENCES link_imports(id),"
    " source TEXT NOT NULL, linking_address TEXT NOT NULL, linking_host TEXT NOT NULL,"
    " target_host TEXT NOT NULL, seen_on TEXT NOT NULL,"
    " UNIQUE (source, linking_address, linking_host, target_host, seen_on))"_s,
    u"CREATE INDEX imported_links_by_address ON imported_links (linking_address)"_s,
    u"CREATE INDEX imported_links_by_host ON imported_links (linking_host)"_s,
};

// Whether each shown page can be indexed, and why not, with its evidence;
// the same on each domain's pages; and each host's robots.txt as it was
// fetched, every fetch kept (the newest within seven days is used again).
const QStringList version6 = {
    u"ALTER TABLE pages ADD COLUMN indexable TEXT"_s,
    u"ALTER TABLE pages ADD COLUMN index_reason TEXT"_s,
    u"ALTER TABLE pages ADD COLUMN status INTEGER"_s,
    u"ALTER TABLE pages ADD COLUMN canonical TEXT"_s,
    u"ALTER TABLE pages ADD COLUMN robots_txt TEXT"_s,
    u"ALTER TABLE domain_pages ADD COLUMN indexable TEXT"_s,
    u"ALTER TABLE domain_pages ADD COLUMN index_reason TEXT"_s,
    u"CREATE TABLE robots_txt (id INTEGER PRIMARY KEY, origin TEXT NOT NULL,"
    " fetched_at INTEGER NOT NULL, access TEXT NOT NULL, status INTEGER NOT NULL,"
    " body BLOB NOT NULL)"_s,
    u"CREATE INDEX robots_txt_by_origin ON robots_txt (origin, fetched_at)"_s,
};

// Whether the last statement that failed here found the file locked.
thread_local bool lastFailureBusy = false;

bool failedWith(const QSqlError &failure, QString *error)
{
    *error = failure.text();
    const int code = failure.nativeErrorCode().toInt() & 0xff;
    lastFailureBusy = code == 5 || code == 6; // SQLITE_BUSY, SQLITE_LOCKED
    return false;
}

bool exec(QSqlDatabase &database, const QString &statement, QString *error)
{
    QSqlQuery query(database);
    return query.exec(statement) || failedWith(query.lastError(), error);
}

enum class Recount { everything, nofollow };

// Every run's counts from its pages, by proof::RunCounts as the writer counts
// them, in the step's transaction.
bool recount(QSqlDatabase &database, Recount what, QString *error)
{
    QHash<qint64, proof::RunCounts> counts;
    if (QSqlError failure; !countPages(database, std::nullopt, &counts, &failure))
        return failedWith(failure, error);
    QList<qint64> runs;
    QSqlQuery ids(database);
    ids.setForwardOnly(true);
    if (!ids.exec(u"SELECT id FROM runs"_s))
        return failedWith(ids.lastError(), error);
    while (ids.next())
        runs.append(ids.value(0).toLongLong());
    QSqlQuery update(database);
    update.prepare(what == Recount::nofollow
            ? u"UPDATE runs SET nofollow = ? WHERE id = ?"_s
            : u"UPDATE runs SET requested = ?, shown = ?, named = ?, linked = ?, nofollow = ?"
              " WHERE id = ?"_s);
    for (const qint64 run : runs) {
        const proof::RunCounts count = counts.value(run);
        if (what == Recount::everything) {
            for (const int value : {count.requested, count.shown, count.named, count.linked})
                update.addBindValue(value);
        }
        update.addBindValue(count.nofollow);
        update.addBindValue(run);
        if (!update.exec())
            return failedWith(update.lastError(), error);
    }
    return true;
}

// The templates' recent visits from the pages a version 1 file holds.
bool fillTemplates(QSqlDatabase &database, QString *error)
{
    // This query stays open while the two below run on the same connection. It reads pages and the
    // inserts go to templates, so the rows still to come are not disturbed.
    QSqlQuery templates(database);
    templates.setForwardOnly(true);
    if (!templates.exec(
            u"SELECT template, count(*), max(seen_at) FROM pages GROUP BY template"_s)) {
        *error = templates.lastError().text();
        return false;
    }
    // Both are prepared once and bound anew for each template; exec() starts the positional
    // binding over, so the next addBindValue() fills the first question mark again.
    QSqlQuery recent(database);
    QSqlQuery insert(database);
    // Pages seen in the same millisecond are ordered by id, so that the five kept do not depend on
    // the order of the scan.
    recent.prepare(u"SELECT seen_at, outcome FROM pages WHERE template = ?"
                   " ORDER BY seen_at DESC, id DESC LIMIT ?"_s);
    insert.prepare(
        u"INSERT INTO templates (template, visits, last_visit, recent) VALUES (?, ?, ?, ?)"_s);
    while (templates.next()) {
        const QString name = templates.value(0).toString();
        recent.addBindValue(name);
        recent.addBindValue(recentVisits);
        if (!recent.exec()) {
            *error = recent.lastError().text();
            return false;
        }
        QList<Visit> visits;
        while (recent.next()) {
            // A word that is not known becomes unknown and the visit keeps its place in the list,
            // whereas decodeVisits() drops such an entry.
            const std::string word = recent.value(1).toString().toStdString();
            visits.append(
                {.time = QDateTime::fromMSecsSinceEpoch(recent.value(0).toLongLong(), Qt::UTC),
                    .outcome = proof::outcomeOfWord(word).value_or(proof::Outcome::unknown)});
        }
        // The count covers all of the template's pages, the text just the newest: 12 pages give
        // visits 12 and five entries in recent.
        insert.addBindValue(name);
        insert.addBindValue(templates.value(1));
        insert.addBindValue(templates.value(2));
        insert.addBindValue(encodeVisits(visits));
        if (!insert.exec()) {
            *error = insert.lastError().text();
            return false;
        }
    }
    return true;
}

bool step(QSqlDatabase &database, int version, QString *error)
{
    const QStringList &statements = version == 1 ? version1
        : version == 2                           ? version2
        : version == 3                           ? version3
        : version == 5                           ? version5
        : version == 6                           ? version6
                                                 : QStringList();
    for (const QString &statement : statements) {
        if (!exec(database, statement, error))
            return false;
    }
    switch (version) {
    case 2:
        return recount(database, Recount::everything, error) && fillTemplates(database, error);
    case 4:
        return recount(database, Recount::nofollow, error);
    default:
        return true;
    }
}

} // namespace

// SQLite gives 0 for a file whose version was never set, which leaves -1 free to say that the
// query failed.
int userVersion(QSqlDatabase &database)
{
    QSqlQuery query(database);
    if (!query.exec(u"PRAGMA user_version"_s) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// Each round moves the file by one version. With the default target a new file goes from 0 to 1, 2
// and 3, and the fourth round finds 3 >= 3 and returns done. The target must not exceed
// schemaVersion, as step() has no list beyond version 3.
MigrationResult migrate(QSqlDatabase &database, QString *error, int target)
{
    for (;;) {
        // IMMEDIATE takes the write lock first, so that two processes starting
        // on the same old file migrate it once, one after the other.
        lastFailureBusy = false;
        if (!exec(database, u"BEGIN IMMEDIATE"_s, error))
            return lastFailureBusy ? MigrationResult::busy : MigrationResult::failed;
        // Read only once the lock is held: a number read earlier could be out of date after
        // waiting for another process, and a step already done would run again.
        const int version = userVersion(database);
        if (version < 0 || version > schemaVersion) {
            // The rollback comes before the message is set, because exec() would overwrite the
            // message if the rollback failed.
            exec(database, u"ROLLBACK"_s, error);
            if (version > schemaVersion) {
                *error
                    = u"version %1, newer than this program's %2"_s.arg(version).arg(schemaVersion);
                return MigrationResult::newerFile;
            }
            return MigrationResult::failed;
        }
        // Nothing was changed in this round, so the rollback merely gives the lock back.
        if (version >= target) {
            exec(database, u"ROLLBACK"_s, error);
            return MigrationResult::done;
        }
        if (!step(database, version + 1, error)
            || !exec(database, u"PRAGMA user_version = %1"_s.arg(version + 1), error)
            || !exec(database, u"COMMIT"_s, error)) {
            // A rollback that fails would change both the flag and the error text, so the flag is
            // copied first and the rollback's text goes to a string of its own.
            const bool busy = lastFailureBusy;
            QString ignored;
            exec(database, u"ROLLBACK"_s, &ignored);
            return busy ? MigrationResult::busy : MigrationResult::failed;
        }
    }
}

QString encodeVisits(const QList<Visit> &visits)
{
    QStringList parts;
    for (const Visit &visit : visits) {
        const std::string_view word = proof::outcomeWord(visit.outcome);
        QString part = QString::number(visit.time.toMSecsSinceEpoch()) + u':'
            + QString::fromLatin1(word.data(), qsizetype(word.size()));
        if (!visit.unindexable.isEmpty())
            part += u':' + visit.unindexable;
        parts.append(part);
    }
    return parts.join(u';');
}

QList<Visit> decodeVisits(const QString &text)
{
    QList<Visit> visits;
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(u':');
        if (colon <= 0)
            continue;
        bool ok = false;
        const qint64 ms = part.left(colon).toLongLong(&ok);
        // "<ms>:<outcome>", or "<ms>:<outcome>:<unindexable>".
        const qsizetype second = part.indexOf(u':', colon + 1);
        const QString word
            = second < 0 ? part.mid(colon + 1) : part.mid(colon + 1, second - colon - 1);
        const auto outcome = proof::outcomeOfWord(word.toStdString());
        if (ok && outcome)
            visits.append({.time = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC),
                .outcome = *outcome,
                .unindexable = second < 0 ? QString() : part.mid(second + 1)});
    }
    return visits;
}

} // namespace tarnel::history
