#include "history/history_writer.h"

#include "history/history_database.h"
#include "history/history_log.h"
#include "history/history_schema.h"

#include <QDebug>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace tarnel::history {

namespace {

using namespace Qt::StringLiterals;

QVariant text(const std::string &value)
{
    return value.empty() ? QVariant() : QVariant(QString::fromStdString(value));
}

QString word(proof::Outcome outcome)
{
    const std::string_view text = proof::outcomeWord(outcome);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QVariant milliseconds(const QDateTime &time)
{
    return time.isValid() ? QVariant(time.toMSecsSinceEpoch()) : QVariant();
}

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

void HistoryWriter::open()
{
    const OpenResult result = openDatabase(m_connectionName, m_path);
    m_open = result.opened;
    const QString path = QDir::toNativeSeparators(m_path);
    if (!result.setAside.isEmpty()) {
        qCWarning(historyLog).noquote()
            << u"the history %1 could not be used (%2); it was moved to %3 and a new one begun."_s
                   .arg(path, result.error, result.setAside);
        Q_EMIT problem(u"运行记录的数据库 %1 无法使用，已移到 %2，并新建了一个。"_s.arg(
            path, QDir::toNativeSeparators(result.setAside)));
    }
    if (!m_open) {
        fail(u"open"_s, result.error);
        Q_EMIT opened(false, {}, {});
        return;
    }
    Q_EMIT opened(true, readTemplates(), readPositions());
}

void HistoryWriter::close()
{
    m_open = false;
    {
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        if (database.isOpen())
            database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool HistoryWriter::begin()
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (query.exec(u"BEGIN IMMEDIATE"_s))
        return true;
    fail(u"begin"_s, query.lastError().text());
    return false;
}

bool HistoryWriter::commit()
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (query.exec(u"COMMIT"_s))
        return true;
    fail(u"commit"_s, query.lastError().text());
    query.exec(u"ROLLBACK"_s);
    return false;
}

void HistoryWriter::fail(const QString &what, const QString &error)
{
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
    Q_EMIT problem(
        u"运行记录 %1 无法写入（%2）。运行照常进行，但不再记入运行记录。"_s.arg(path, error));
}

void HistoryWriter::startRun(int run, const RunStart &start)
{
    if (!usable())
        return;
    QSqlQuery insert(QSqlDatabase::database(m_connectionName, false));
    insert.prepare(u"INSERT INTO runs (started_at, domain, speed, service) VALUES (?, ?, ?, ?)"_s);
    insert.addBindValue(start.time.toMSecsSinceEpoch());
    insert.addBindValue(start.domain.toLower());
    insert.addBindValue(start.speed);
    insert.addBindValue(start.service);
    if (!begin())
        return;
    if (!insert.exec())
        return fail(u"run start"_s, insert.lastError().text());
    if (!commit())
        return;
    m_runs.insert(
        run, {.id = insert.lastInsertId().toLongLong(), .domain = start.domain.toLower()});
    Q_EMIT written();
}

void HistoryWriter::addPage(int run, const proof::PageResult &result, const QDateTime &seen)
{
    const auto found = m_runs.constFind(run);
    if (!usable() || found == m_runs.constEnd() || !begin())
        return;
    const QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    const QString queryTemplate = QString::fromStdString(result.queryTemplate);
    const QString address = QString::fromStdString(result.address);
    const QString outcome = word(result.outcome);
    const qint64 at = seen.toMSecsSinceEpoch();
    const proof::Evidence &evidence = result.evidence;
    const bool sighted
        = result.outcome == proof::Outcome::linked || result.outcome == proof::Outcome::named;
    const bool nofollow = result.outcome == proof::Outcome::linked && !proof::isFollowed(evidence);

    QSqlQuery page(database);
    page.prepare(u"INSERT INTO pages (run_id, page, template, address, outcome, link_href,"
                 " link_rel, robots, reason, shown_address, seen_at)"
                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    for (const QVariant &value : {QVariant(found->id), QVariant(result.page),
             QVariant(queryTemplate), QVariant(address), QVariant(outcome), text(evidence.linkHref),
             text(evidence.linkRel), text(evidence.robots), text(evidence.reason),
             text(evidence.shownAddress), QVariant(at)})
        page.addBindValue(value);
    if (!page.exec())
        return fail(u"page"_s, page.lastError().text());

    QSqlQuery counts(database);
    counts.prepare(
        u"UPDATE runs SET requested = requested + 1, shown = shown + ?,"
        " named = named + ?, linked = linked + ?, nofollow = nofollow + ? WHERE id = ?"_s);
    counts.addBindValue(result.outcome >= proof::Outcome::shown ? 1 : 0);
    counts.addBindValue(result.outcome == proof::Outcome::named ? 1 : 0);
    counts.addBindValue(result.outcome == proof::Outcome::linked ? 1 : 0);
    counts.addBindValue(nofollow ? 1 : 0);
    counts.addBindValue(found->id);
    if (!counts.exec())
        return fail(u"run counts"_s, counts.lastError().text());

    QSqlQuery sighting(database);
    if (sighted) {
        sighting.prepare(
            u"INSERT INTO domain_pages (domain, address, template, first_seen,"
            " last_seen, times, last_visit, last_outcome, link_href, link_rel, robots)"
            " VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?) ON CONFLICT (domain, address)"
            " DO UPDATE SET template = excluded.template, last_seen = excluded.last_seen,"
            " times = times + 1, last_visit = excluded.last_visit,"
            " last_outcome = excluded.last_outcome, link_href = excluded.link_href,"
            " link_rel = excluded.link_rel, robots = excluded.robots"_s);
        for (const QVariant &value :
            {QVariant(found->domain), QVariant(address), QVariant(queryTemplate), QVariant(at),
                QVariant(at), QVariant(at), QVariant(outcome), text(evidence.linkHref),
                text(evidence.linkRel), text(evidence.robots)})
            sighting.addBindValue(value);
    } else {
        // A page that once linked and now does not: its line says so.
        sighting.prepare(u"UPDATE domain_pages SET last_visit = ?, last_outcome = ?"
                         " WHERE domain = ? AND address = ?"_s);
        for (const QVariant &value :
            {QVariant(at), QVariant(outcome), QVariant(found->domain), QVariant(address)})
            sighting.addBindValue(value);
    }
    if (!sighting.exec())
        return fail(u"domain pages"_s, sighting.lastError().text());

    if (!updateTemplate(queryTemplate, {.time = seen, .outcome = result.outcome}) || !commit())
        return;
    Q_EMIT templateChanged(readTemplate(queryTemplate));
    Q_EMIT written();
}

bool HistoryWriter::updateTemplate(const QString &queryTemplate, const Visit &visit)
{
    TemplateState state = readTemplate(queryTemplate);
    state.recent.prepend(visit);
    while (state.recent.size() > recentVisits)
        state.recent.removeLast();
    QSqlQuery upsert(QSqlDatabase::database(m_connectionName, false));
    upsert.prepare(
        u"INSERT INTO templates (template, visits, last_visit, recent) VALUES (?, 1, ?, ?)"
        " ON CONFLICT (template) DO UPDATE SET visits = visits + 1,"
        " last_visit = excluded.last_visit, recent = excluded.recent"_s);
    upsert.addBindValue(queryTemplate);
    upsert.addBindValue(visit.time.toMSecsSinceEpoch());
    upsert.addBindValue(encodeVisits(state.recent));
    if (upsert.exec())
        return true;
    fail(u"template"_s, upsert.lastError().text());
    return false;
}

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
    if (usable())
        Q_EMIT stateRead(readTemplates(), readPositions());
}

QHash<QString, ListPosition> HistoryWriter::readPositions()
{
    QHash<QString, ListPosition> positions;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT domain, position, coalesce(next_line, '') FROM domain_positions"_s))
        return positions;
    while (query.next())
        positions.insert(query.value(0).toString(),
            {.index = query.value(1).toInt(), .next = query.value(2).toString()});
    return positions;
}

void HistoryWriter::endRun(int run, const RunEnd &end)
{
    const auto found = m_runs.constFind(run);
    if (!usable() || found == m_runs.constEnd())
        return;
    QSqlQuery update(QSqlDatabase::database(m_connectionName, false));
    update.prepare(u"UPDATE runs SET ended_at = ?, outcome = ?, reason = ? WHERE id = ?"_s);
    update.addBindValue(end.time.toMSecsSinceEpoch());
    update.addBindValue(end.outcome);
    update.addBindValue(end.reason.isEmpty() ? QVariant() : QVariant(end.reason));
    update.addBindValue(found->id);
    if (!begin())
        return;
    if (!update.exec())
        return fail(u"run end"_s, update.lastError().text());
    if (commit())
        Q_EMIT written();
}

void HistoryWriter::setRestingUntil(const QString &queryTemplate, const QDateTime &until)
{
    if (!usable())
        return;
    QSqlQuery upsert(QSqlDatabase::database(m_connectionName, false));
    upsert.prepare(
        u"INSERT INTO templates (template, visits, resting_until) VALUES (?, 0, ?)"
        " ON CONFLICT (template) DO UPDATE SET resting_until = excluded.resting_until"_s);
    upsert.addBindValue(queryTemplate);
    upsert.addBindValue(milliseconds(until));
    if (!begin())
        return;
    if (!upsert.exec())
        return fail(u"template"_s, upsert.lastError().text());
    if (!commit())
        return;
    Q_EMIT templateChanged(readTemplate(queryTemplate));
    Q_EMIT written();
}

void HistoryWriter::wake(const QString &queryTemplate, const QDateTime &now)
{
    if (!usable())
        return;
    QSqlQuery update(QSqlDatabase::database(m_connectionName, false));
    update.prepare(u"UPDATE templates SET resting_until = NULL, woken_at = ? WHERE template = ?"_s);
    update.addBindValue(now.toMSecsSinceEpoch());
    update.addBindValue(queryTemplate);
    if (!begin())
        return;
    if (!update.exec())
        return fail(u"template"_s, update.lastError().text());
    if (!commit())
        return;
    Q_EMIT templateChanged(readTemplate(queryTemplate));
    Q_EMIT written();
}

void HistoryWriter::setListPosition(
    const QString &domain, const ListPosition &position, const QDateTime &now)
{
    if (!usable())
        return;
    QSqlQuery upsert(QSqlDatabase::database(m_connectionName, false));
    upsert.prepare(u"INSERT INTO domain_positions (domain, position, next_line, updated_at)"
                   " VALUES (?, ?, ?, ?) ON CONFLICT (domain) DO UPDATE SET"
                   " position = excluded.position, next_line = excluded.next_line,"
                   " updated_at = excluded.updated_at"_s);
    upsert.addBindValue(domain.toLower());
    upsert.addBindValue(position.index);
    upsert.addBindValue(position.next);
    upsert.addBindValue(now.toMSecsSinceEpoch());
    if (!begin())
        return;
    if (!upsert.exec())
        return fail(u"list position"_s, upsert.lastError().text());
    commit();
}

} // namespace tarnel::history
