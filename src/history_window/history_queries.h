// What the history window reads, each query answered by an index (the bench
// times them as they are). Each takes its one value bound, if any.
#pragma once

#include "history/history_schema.h"

#include <QString>

namespace tarnel::history_window {

inline const QString runsQuery
    = QStringLiteral("SELECT id, started_at, domain, speed, outcome, requested, shown, named,"
                     " linked, nofollow, service, reason FROM runs"
                     " ORDER BY started_at DESC, id DESC");
inline const QString runPagesQuery
    = QStringLiteral("SELECT page, outcome, address, link_href, link_rel, robots, reason,"
                     " shown_address, template, seen_at FROM pages WHERE run_id = ?"
                     " ORDER BY page, id");
inline const QString domainPagesQuery
    = QStringLiteral("SELECT address, last_outcome, first_seen, last_seen, times, ")
    + history::notFollowedSql
    + QStringLiteral(", link_href, link_rel, robots, template, last_visit FROM domain_pages"
                     " WHERE domain = ? ORDER BY last_seen DESC");
inline const QString templatesQuery
    = QStringLiteral("SELECT template, resting_until, recent, visits, last_visit,"
                     " woken_at FROM templates ORDER BY template");
// The domains of the latest runs; the runs' domain index answers it.
inline const QString domainsQuery = QStringLiteral(
    "SELECT domain FROM runs GROUP BY domain ORDER BY max(started_at) DESC LIMIT 500");
inline const QString chartQuery
    = QStringLiteral("SELECT started_at, linked, named FROM runs WHERE domain = ?"
                     " ORDER BY started_at DESC LIMIT 60");

} // namespace tarnel::history_window
