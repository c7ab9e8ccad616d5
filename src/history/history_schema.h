// The history database's tables, and the steps that bring an older file up
// to the current version (PRAGMA user_version). Times are milliseconds since
// the epoch, UTC.
#pragma once

#include "history/history_types.h"

#include <QSqlDatabase>
#include <QString>

namespace tarnel::history {

inline constexpr int schemaVersion = 6;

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
