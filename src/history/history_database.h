// Opening the history database: WAL and a busy timeout, so that two running
// programs both keep their history; a check of the file; and a file that
// SQLite finds damaged, or that fails its check, moved aside (never deleted)
// for a new one. A sound file that this user may not write is opened to read.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace tarnel::history {

struct OpenResult {
    bool opened = false;
    bool readOnly = false; // opened to read only: the file or its folder cannot be written
    QString setAside = {}; // where a broken file went, if one was moved
    QString error = {}; // why it is not open, or why the file was moved
};

// How long a statement waits for another process's write before it fails.
inline constexpr int busyTimeoutMs = 2000;

// Opens the database at `path` as the connection `connectionName` of the
// calling thread, brought up to the current schema; or, when it cannot be
// written, as it is to read, if it is sound and of the current version.
OpenResult openDatabase(const QString &connectionName, const QString &path);

// Opens an existing database to read from, on the calling thread, without
// writing to it or waiting long for a writer.
bool openForReading(const QString &connectionName, const QString &path, QString *error);

// <path>.broken-<yyyyMMdd-HHmmss>, or with -2, -3 ... when that is taken.
QString setAsidePath(const QString &path, const QDateTime &now);

} // namespace tarnel::history
