// The history database's tables, and the steps that bring an older file up
// to the current version (PRAGMA user_version). Times are milliseconds since
// the epoch, UTC.
#pragma once

#include "history/history_types.h"

#include <QSqlDatabase>
#include <QString>

namespace tarnel::history {

inline constexpr int schemaVersion = 4;

// In SQL over a row's link_rel and robots, as proof::isFollowed(): whether
// some crawler does not follow its link (nofollow, ugc or sponsored in rel,
// nofollow in a robots directive for any crawler, "googlebot: nofollow").
inline const QString notFollowedSql
    = QStringLiteral("(instr(' ' || coalesce(link_rel, '') || ' ', ' nofollow ') > 0"
                     " OR instr(' ' || coalesce(link_rel, '') || ' ', ' ugc ') > 0"
                     " OR instr(' ' || coalesce(link_rel, '') || ' ', ' sponsored ') > 0"
                     " OR instr(' ' || replace(replace(coalesce(robots, ''), ';', ' '), ':', ' ')"
                     " || ' ', ' nofollow ') > 0)");

enum class MigrationResult {
    done,
    newerFile,
    busy, // another connection held the file for longer than the busy timeout
    failed,
};

// Brings the database up to `target`, one version at a time, each step in a
// transaction of its own that also sets the version. Safe against another
// process migrating the same file at once.
MigrationResult migrate(QSqlDatabase &database, QString *error, int target = schemaVersion);

int userVersion(QSqlDatabase &database);

// A template's recent visits as the templates table keeps them, newest first:
// "<ms>:<outcome word>;..."
QString encodeVisits(const QList<Visit> &visits);
QList<Visit> decodeVisits(const QString &text);

} // namespace tarnel::history
