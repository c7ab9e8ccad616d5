/*
 * Turns the history's tables into plain rows over a read-only connection. open() must succeed
 * first; until then the public queries return empty lists. Most statements go through read(),
 * which hands each result row to a converter such as runOf() that picks its values by column
 * position. sightings() and templates() then make a second pass, in which addRecords() looks up
 * the imported links of each page and merge() folds them into one record a source. A failed query
 * adds no rows, and one flag shared by the queries keeps the log to a single warning for each
 * reader.
 */
#include "history/history_reader.h"

#include "history/history_database.h"
#include "history/history_log.h"
#include "history/history_schema.h"
#include "history/link_address.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <atomic>

namespace tarnel::history {

namespace {

using namespace Qt::StringLiterals;

// Qt keeps connection names for the whole process, and adding a name again replaces the connection
// that had it, so each reader takes a number of its own: 1, then 2. The counter is atomic because
// readers may be made on different threads.
QString connectionName()
{
    static std::atomic<int> next{0};
    return u"tarnel-history-reader-%1"_s.arg(++next);
}

// NULL has to be caught first: toLongLong() would make it 0, which reads as 1 January 1970 and not
// as "no time".
QDateTime timeOf(const QVariant &value)
{
    return value.isNull() ? QDateTime()
                          : QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

// NULL, or a word that proof does not know, becomes unknown, so one odd row does not stop the rest
// from being read.
proof::Outcome outcomeOf(const QVariant &word)
{
    return proof::outcomeOfWord(word.toString().toStdString()).value_or(proof::Outcome::unknown);
}

// Whether a run's counts would call this link nofollow: the one rule, kept
// by proof::RunCounts, for a sighting's latest link as for a run's pages.
bool notFollowed(const QString &linkRel, const QString &robots)
{
    // The counts start empty and take in this one link, so a nofollow above 0 can only come from
    // it.
    proof::RunCounts counts;
    counts.add({.outcome = proof::Outcome::linked,
        .evidence = {.linkRel = linkRel.toStdString(), .robots = robots.toStdString()}});
    return counts.nofollow > 0;
}

// runOf() reads these columns by position, 0 to 11, so a change of order here needs the same
// change there. The callers append their clauses directly, each with its own leading space.
const QString runColumns = u"SELECT id, started_at, domain, speed, service, outcome, reason,"
                           " requested, shown, named, linked, nofollow FROM runs"_s;

// The table has no followed column; it is worked out from two others: 5 linked with 2 nofollow
// gives 3 followed. A NULL outcome or reason, as in a run that has not ended, becomes an empty
// string.
RunRow runOf(const QSqlQuery &query)
{
    return {.id = query.value(0).toLongLong(),
        .started = timeOf(query.value(1)),
        .domain = query.value(2).toString(),
        .speed = query.value(3).toInt(),
        .service = query.value(4).toString(),
        .end = query.value(5).toString(),
        .reason = query.value(6).toString(),
        .counts = {.requested = query.value(7).toInt(),
            .shown = query.value(8).toInt(),
            .named = query.value(9).toInt(),
            .linked = query.value(10).toInt(),
            .nofollow = query.value(11).toInt(),
            .followed = query.value(10).toInt() - query.value(11).toInt()}};
}

// The positions are those of the SELECT in runPages().
PageRow pageOf(const QSqlQuery &query)
{
    return {.page = query.value(0).toInt(),
        .outcome = outcomeOf(query.value(1)),
        .address = query.value(2).toString(),
        .queryTemplate = query.value(3).toString(),
        .linkHref = query.value(4).toString(),
        .linkRel = query.value(5).toString(),
        .robots = query.value(6).toString(),
        .reason = query.value(7).toString(),
        .shownAddress = query.value(8).toString(),
        .seen = timeOf(query.value(9))};
}

// The positions are those of the SELECT in sightings(), which also fills `recorded` and `rung`
// afterwards, since they need the imported links.
SightingRow sightingOf(const QSqlQuery &query)
{
    SightingRow row{.address = query.value(0).toString(),
        .queryTemplate = query.value(1).toString(),
        .firstSeen = timeOf(query.value(2)),
        .lastSeen = timeOf(query.value(3)),
        .times = query.value(4).toInt(),
        .linkHref = query.value(5).toString(),
        .linkRel = query.value(6).toString(),
        .robots = query.value(7).toString(),
        .lastVisit = timeOf(query.value(8)),
        .lastOutcome = outcomeOf(query.value(9)),
        .indexable = query.value(10).toString(),
        .indexReason = query.value(11).toString()};
    // Set once the row exists, because it is worked out from two of the row's own fields.
    row.nofollow = notFollowed(row.linkRel, row.robots);
    return row;
}

// The recent visits are stored as one text, which decodeVisits() splits; parts it cannot read are
// left out, so `recent` may hold fewer visits than were written.
TemplateRow templateOf(const QSqlQuery &query)
{
    return {.state = {.queryTemplate = query.value(0).toString(),
                .visits = query.value(1).toInt(),
                .recent = decodeVisits(query.value(2).toString()),
                .restingUntil = timeOf(query.value(3)),
                .wokenAt = timeOf(query.value(4))},
        .lastVisit = timeOf(query.value(5))};
}

// Serves queries of a single column, and also the check in templates() that only asks whether a
// row came back.
QString firstText(const QSqlQuery &query)
{
    return query.value(0).toString();
}

// Every row of `sql` with `values` bound; none when it fails.
template <typename Row>
QList<Row> read(const QString &connection, const QString &sql, const QVariantList &values,
    Row (*rowOf)(const QSqlQuery &), bool &warned)
{
    QList<Row> rows;
    // The false keeps Qt from opening a closed connection by itself; opening is left to open().
    QSqlQuery query(QSqlDatabase::database(connection, false));
    // Has to be set before the query runs. The rows are copied out once, in order, so Qt need not
    // cache them.
    query.setForwardOnly(true);
    bool done = query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    // Values are bound in the order of the question marks. When prepare() failed, exec() is
    // skipped, so the error logged below is the one from prepare().
    done = done && query.exec();
    if (!done) {
        // Said once: the window reads again after each page.
        if (!warned) {
            warned = true;
            qCWarning(historyLog).noquote()
                << u"the history could not be read (%1)"_s.arg(query.lastError().text());
        }
        // The caller gets the same empty list for a failure as for no matches; only the log tells
        // them apart.
        return rows;
    }
    while (query.next())
        rows.append(rowOf(query));
    return rows;
}

// A page's own address before its host; the latest day within each.
void merge(QList<LinkRecord> &records, const LinkRecord &record)
{
    // Keeps at most one record a source. A host's record dated 1 May gives way to the page's own
    // dated 2 March, though that is older; a host's record that comes later is dropped, whatever
    // its day. Between two of the same kind only the day moves forward, and a missing day counts
    // as earlier than a real one.
    for (LinkRecord &kept : records) {
        if (kept.source != record.source)
            continue;
        if (record.sameAddress != kept.sameAddress) {
            if (record.sameAddress)
                kept = record;
        } else if (record.seen > kept.seen) {
            kept.seen = record.seen;
        }
        return;
    }
    records.append(record);
    // Only a new source can upset the order, so the sort is needed here and not after a change in
    // place.
    std::sort(records.begin(), records.end(),
        [](const LinkRecord &a, const LinkRecord &b) { return a.source < b.source; });
}

} // namespace

// Touches no file: it only notes the path and reserves a connection name.
HistoryReader::HistoryReader(QString path)
    : m_path(std::move(path))
    , m_connection(connectionName())
{
}

HistoryReader::~HistoryReader()
{
    // There is no connection to remove if open() was not called or failed.
    if (!QSqlDatabase::contains(m_connection))
        return;
    // The handle is a temporary that is gone by the end of this statement. A copy still alive at
    // removeDatabase() would make Qt warn that the connection is in use.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

QString HistoryReader::open()
{
    if (m_open)
        return {};
    QString error;
    if (!openForReading(m_connection, m_path, &error)) {
        // Drops what the failed attempt may have registered, so that open() can be tried again
        // under the same name.
        QSqlDatabase::removeDatabase(m_connection);
        // An empty string means success to the caller, so a failure without a message of its own
        // is given one.
        return error.isEmpty() ? u"%1 cannot be opened"_s.arg(QDir::toNativeSeparators(m_path))
                               : error;
    }
    m_open = true;
    return {};
}

QList<RunRow> HistoryReader::runs(int count, const RunRow *after) const
{
    if (!m_open)
        return {};
    // The runs' time index answers both, the one after a row as well.
    if (after == nullptr)
        return read(m_connection, runColumns + u" ORDER BY started_at DESC, id DESC LIMIT ?"_s,
            {count}, &runOf, m_warned);
    // The pair is compared by time, then by id. After the run (1000, 7) come (1000, 6) and (999,
    // 50), but not (1000, 8), so runs started in the same millisecond are neither repeated nor
    // skipped.
    return read(m_connection,
        runColumns
            + u" WHERE (started_at, id) < (?, ?) ORDER BY started_at DESC, id DESC LIMIT ?"_s,
        {after->started.toMSecsSinceEpoch(), after->id, count}, &runOf, m_warned);
}

QList<RunRow> HistoryReader::domainRuns(const QString &domain, int count, const RunRow *after) const
{
    if (!m_open)
        return {};
    // The runs' domain index answers both.
    if (after == nullptr)
        return read(m_connection,
            runColumns + u" WHERE domain = ? ORDER BY started_at DESC, id DESC LIMIT ?"_s,
            {domain, count}, &runOf, m_warned);
    // The same comparison as in runs(), within one domain; the domain must match the stored text
    // exactly.
    return read(m_connection,
        runColumns
            + u" WHERE domain = ? AND (started_at, id) < (?, ?)"
              " ORDER BY started_at DESC, id DESC LIMIT ?"_s,
        {domain, after->started.toMSecsSinceEpoch(), after->id, count}, &runOf, m_warned);
}

QList<PageRow> HistoryReader::runPages(qint64 run) const
{
    if (!m_open)
        return {};
    // The id settles the order of rows that share a page number.
    return read(m_connection,
        u"SELECT page, outcome, address, template, link_href, link_rel, robots, reason,"
        " shown_address, seen_at FROM pages WHERE run_id = ? ORDER BY page, id"_s,
        {run}, &pageOf, m_warned);
}

QStringList HistoryReader::domains(int count) const
{
    if (!m_open)
        return {};
    // The runs' domain index answers it.
    return read(m_connection,
        u"SELECT domain FROM runs GROUP BY domain ORDER BY max(started_at) DESC LIMIT ?"_s, {count},
        &firstText, m_warned);
}

// Expects an open connection, which its callers have checked. It adds to what `records` already
// holds, so calls for several pages can build up one list.
void HistoryReader::addRecords(
    const QString &address, const QString &domain, QList<LinkRecord> &records) const
{
    const QString normal = normalisedAddress(address);
    const QString host = normalisedHost(address);
    // Without a host there is nothing to look up, and an empty one could match rows that were
    // stored without a host.
    if (host.isEmpty())
        return;
    const QString site = normalisedHost(domain);
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // The four values bound below follow the question marks: the address for the sameAddress
    // column, address and host for the WHERE, and the address again for the GROUP BY. Grouping on
    // that comparison keeps the page's own links apart from those of its host, so each kind has
    // its own latest day. The days are ISO text, for which max() gives the latest, and '' sorts
    // before them all.
    query.setForwardOnly(true);
    // Both answered by an index of their own.
    query.prepare(u"SELECT source, target_host, max(seen_on), linking_address = ? FROM"
                  " imported_links WHERE linking_address = ? OR linking_host = ?"
                  " GROUP BY source, target_host, linking_address = ?"_s);
    // A null QString would be bound as NULL, which matches nothing.
    for (const QString &value : {normal, normal, host, normal})
        query.addBindValue(value.isNull() ? u""_s : value);
    if (!query.exec()) {
        if (!std::exchange(m_warned, true)) {
            qCWarning(historyLog).noquote()
                << u"the history's imported links could not be read (%1)"_s.arg(
                       query.lastError().text());
        }
        return;
    }
    while (query.next()) {
        const auto source = sourceOfWord(query.value(0).toString());
        // Passes over a source word this program does not know, and links whose target does not
        // fit the domain asked about.
        if (!source || !onDomain(query.value(1).toString(), site))
            continue;
        // An empty address equals the '' of rows stored without one, so it must not count as the
        // page's own.
        merge(records,
            {.source = *source,
                .sameAddress = !normal.isEmpty() && query.value(3).toBool(),
                .seen = QDate::fromString(query.value(2).toString(), Qt::ISODate)});
    }
}

QList<SightingRow> HistoryReader::sightings(const QString &domain) const
{
    if (!m_open)
        return {};
    QList<SightingRow> rows = read(m_connection,
        u"SELECT address, template, first_seen, last_seen, times, link_href, link_rel,"
        " robots, last_visit, last_outcome, indexable, index_reason FROM domain_pages"
        " WHERE domain = ?"
        " ORDER BY last_seen DESC"_s,
        {domain}, &sightingOf, m_warned);
    for (SightingRow &row : rows) {
        // Has to come before the rung, which depends on whether one of these records is from the
        // page's own address.
        addRecords(row.address, domain, row.recorded);
        const bool seen = std::any_of(row.recorded.cbegin(), row.recorded.cend(),
            [](const LinkRecord &record) { return record.sameAddress; });
        // The latest sighting linked when it kept a link.
        row.rung
            = proof::rungOf(row.linkHref.isEmpty() ? proof::Outcome::named : proof::Outcome::linked,
                {.linkRel = row.linkRel.toStdString(),
                    .robots = row.robots.toStdString(),
                    .indexable = row.indexable.toStdString()},
                seen);
    }
    return rows;
}

QList<TemplateRow> HistoryReader::templates() const
{
    if (!m_open)
        return {};
    QList<TemplateRow> rows = read(m_connection,
        u"SELECT template, visits, recent, resting_until, woken_at, last_visit FROM templates"
        " ORDER BY template"_s,
        {}, &templateOf, m_warned);
    // Each template's pages, one a domain, by the pages' template index;
    // none to read before an export is imported.
    const bool imported
        = !read(m_connection, u"SELECT 1 FROM imported_links LIMIT 1"_s, {}, &firstText, m_warned)
               .isEmpty();
    for (TemplateRow &row : rows) {
        if (!imported)
            break;
        // One list serves all the template's pages, so the merged record of a source holds the
        // best match and latest day among them.
        const QStringList addresses
            = read(m_connection, u"SELECT DISTINCT address FROM pages WHERE template = ?"_s,
                {row.state.queryTemplate}, &firstText, m_warned);
        for (const QString &address : addresses)
            addRecords(address, {}, row.recorded);
    }
    return rows;
}

} // namespace tarnel::history
