// Opening the history database: WAL and a busy timeout, so that two running
// programs both keep their history; a check of the file; and a file that
// cannot be opened or fails its check moved aside (never deleted) for a new one.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace tarnel::history {

struct OpenResult {
    bool opened = false;
    QString setAside = {}; // where a broken file went, if one was moved
    QString error = {}; // why it is not open, or why the file was moved
};

// How long a statement waits for another process's write before it fails.
inline constexpr int busyTimeoutMs = 2000;

// Opens the database at `path` as the connection `connectionName` of the
// calling thread, brought up to the current schema.
OpenResult openDatabase(const QString &connectionName, const QString &path);

// Opens an existing database to read from, on the calling thread, without
// writing to it or waiting long for a writer.
bool openForReading(const QString &connectionName, const QString &path, QString *error);

// <path>.broken-<yyyyMMdd-HHmmss>, or with -2, -3 ... when that is taken.
QString setAsidePath(const QString &path, const QDateTime &now);

} // namespace tarnel::history
