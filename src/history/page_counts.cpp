/*
 * Counts pages run by run: each row read from the pages table becomes a small proof::PageResult,
 * which is added to the proof::RunCounts under its run's id.
 */
#include "history/page_counts.h"

#include <QSqlQuery>
#include <QVariant>

namespace tarnel::history {

namespace {

using namespace Qt::StringLiterals;

} // namespace

bool countPages(const QSqlDatabase &database, std::optional<qint64> run,
    QHash<qint64, proof::RunCounts> *counts, QSqlError *error)
{
    QSqlQuery rows(database);
    rows.setForwardOnly(true);
    const QString columns = u"SELECT run_id, outcome, link_rel, robots FROM pages"_s;
    rows.prepare(run ? columns + u" WHERE run_id = ?"_s : columns);
    if (run)
        rows.addBindValue(*run);
    if (!rows.exec()) {
        *error = rows.lastError();
        return false;
    }
    // Counts are added to what the hash already holds, so a caller that wants fresh figures passes
    // an empty one. Only the outcome, rel and robots are filled in; a rule in RunCounts that needs
    // more of a page needs its column selected here too.
    while (rows.next()) {
        proof::PageResult page;
        // A word that names no outcome still counts its page, as unknown.
        page.outcome = proof::outcomeOfWord(rows.value(1).toString().toStdString())
                           .value_or(proof::Outcome::unknown);
        page.evidence.linkRel = rows.value(2).toString().toStdString();
        page.evidence.robots = rows.value(3).toString().toStdString();
        (*counts)[rows.value(0).toLongLong()].add(page);
    }
    return true;
}

} // namespace tarnel::history
