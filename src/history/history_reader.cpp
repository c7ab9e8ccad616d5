#include "history/history_reader.h"

#include "history/history_database.h"
#include "history/history_log.h"
#include "history/history_schema.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace tarnel::history {

namespace {

using namespace Qt::StringLiterals;

QString connectionName()
{
    static std::atomic<int> next{0};
    return u"tarnel-history-reader-%1"_s.arg(++next);
}

QDateTime timeOf(const QVariant &value)
{
    return value.isNull() ? QDateTime()
                          : QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

proof::Outcome outcomeOf(const QVariant &word)
{
    return proof::outcomeOfWord(word.toString().toStdString()).value_or(proof::Outcome::unknown);
}

// Whether a run's counts would call this link nofollow: the one rule, kept
// by proof::RunCounts, for a sighting's latest link as for a run's pages.
bool notFollowed(const QString &linkRel, const QString &robots)
{
    proof::RunCounts counts;
    counts.add({.outcome = proof::Outcome::linked,
        .evidence = {.linkRel = linkRel.toStdString(), .robots = robots.toStdString()}});
    return counts.nofollow > 0;
}

const QString runColumns = u"SELECT id, started_at, domain, speed, service, outcome, reason,"
                           " requested, shown, named, linked, nofollow FROM runs"_s;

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
            .nofollow = query.value(11).toInt()}};
}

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
    row.nofollow = notFollowed(row.linkRel, row.robots);
    return row;
}

TemplateRow templateOf(const QSqlQuery &query)
{
    return {.state = {.queryTemplate = query.value(0).toString(),
                .visits = query.value(1).toInt(),
                .recent = decodeVisits(query.value(2).toString()),
                .restingUntil = timeOf(query.value(3)),
                .wokenAt = timeOf(query.value(4))},
        .lastVisit = timeOf(query.value(5))};
}

QString domainOf(const QSqlQuery &query)
{
    return query.value(0).toString();
}

// Every row of `sql` with `values` bound; none when it fails.
template <typename Row>
QList<Row> read(const QString &connection, const QString &sql, const QVariantList &values,
    Row (*rowOf)(const QSqlQuery &), bool &warned)
{
    QList<Row> rows;
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    bool done = query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    done = done && query.exec();
    if (!done) {
        // Said once: the window reads again after each page.
        if (!warned) {
            warned = true;
            qCWarning(historyLog).noquote()
                << u"the history could not be read (%1)"_s.arg(query.lastError().text());
        }
        return rows;
    }
    while (query.next())
        rows.append(rowOf(query));
    return rows;
}

} // namespace

HistoryReader::HistoryReader(QString path)
    : m_path(std::move(path))
    , m_connection(connectionName())
{
}

HistoryReader::~HistoryReader()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

QString HistoryReader::open()
{
    if (m_open)
        return {};
    QString error;
    if (!openForReading(m_connection, m_path, &error)) {
        QSqlDatabase::removeDatabase(m_connection);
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
        &domainOf, m_warned);
}

QList<SightingRow> HistoryReader::sightings(const QString &domain) const
{
    if (!m_open)
        return {};
    return read(m_connection,
        u"SELECT address, template, first_seen, last_seen, times, link_href, link_rel,"
        " robots, last_visit, last_outcome, indexable, index_reason FROM domain_pages"
        " WHERE domain = ?"
        " ORDER BY last_seen DESC"_s,
        {domain}, &sightingOf, m_warned);
}

QList<TemplateRow> HistoryReader::templates() const
{
    if (!m_open)
        return {};
    return read(m_connection,
        u"SELECT template, visits, recent, resting_until, woken_at, last_visit FROM templates"
        " ORDER BY template"_s,
        {}, &templateOf, m_warned);
}

} // namespace tarnel::history
