#include "history/history_database.h"

#include "history/history_schema.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

namespace tarnel::history {

namespace {

using namespace Qt::StringLiterals;

const QString driver = u"QSQLITE"_s;

// SQLite's primary result codes that mean the file itself is bad.
constexpr int sqliteCorrupt = 11;
constexpr int sqliteNotADatabase = 26;
constexpr int sqliteBusy = 5;
constexpr int sqliteLocked = 6;
// ...and the ones that mean only that this user may not write it.
constexpr int sqlitePermission = 3;
constexpr int sqliteReadOnly = 8;
constexpr int sqliteCannotOpen = 14;

// Extended SQLite codes keep the primary code in their low byte: 261 & 0xff is 5, busy. An error
// without a numeric code gives 0.
int primaryCode(const QSqlError &error)
{
    return error.nativeErrorCode().toInt() & 0xff;
}

// busy: another connection held the file; trying again a little later helps.
// readOnly: the file may be sound, but it cannot be written here.
enum class Check { good, broken, busy, readOnly, failed };

struct Checked {
    Check check = Check::failed;
    QString error = {};
};

// Only SQLite's word that the file is damaged sets it aside: a file that
// cannot be opened or written for any other reason is the user's as it is.
Checked judge(const QSqlError &error, bool fileExists)
{
    const int code = primaryCode(error);
    const bool busy = code == sqliteBusy || code == sqliteLocked;
    const bool bad = code == sqliteCorrupt || code == sqliteNotADatabase;
    const bool denied = fileExists
        && (code == sqliteReadOnly || code == sqlitePermission || code == sqliteCannotOpen);
    const Check check = busy ? Check::busy
        : bad                ? Check::broken
        : denied             ? Check::readOnly
                             : Check::failed;
    return {.check = check, .error = error.text()};
}

Checked checkIntegrity(QSqlDatabase &database, bool fileExists)
{
    QSqlQuery query(database);
    if (!query.exec(u"PRAGMA quick_check"_s))
        return judge(query.lastError(), fileExists);
    if (!query.next() || query.value(0).toString() != u"ok"_s) {
        return {.check = Check::broken,
            .error = u"integrity check: %1"_s.arg(query.value(0).toString().section(u'\n', 0, 0))};
    }
    return {.check = Check::good};
}

Checked openAndCheck(QSqlDatabase &database, bool fileExists)
{
    if (!database.open())
        return judge(database.lastError(), fileExists);
    QSqlQuery query(database);
    if (const Checked integrity = checkIntegrity(database, fileExists);
        integrity.check != Check::good)
        return integrity;
    // A file of a newer program is left exactly as it is.
    if (const int version = userVersion(database); version > schemaVersion) {
        return {.check = Check::failed,
            .error = u"version %1, newer than this program's %2"_s.arg(version).arg(schemaVersion)};
    }
    if (!query.exec(u"PRAGMA journal_mode = WAL"_s))
        return judge(query.lastError(), fileExists);
    // NORMAL is durable against a crash of the program in WAL mode; only a
    // power loss may take the last commits.
    if (!query.exec(u"PRAGMA synchronous = NORMAL"_s))
        return judge(query.lastError(), fileExists);
    return {.check = Check::good};
}

// Opens `path` to read only. A WAL file needs its index beside it, which a
// folder that cannot be written cannot take: there it is opened as a file
// that does not change (SQLite's immutable), which no one is writing.
bool openToRead(QSqlDatabase &database, const QString &path, int busyMs)
{
    database.setDatabaseName(path);
    database.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1"_s.arg(busyMs));
    if (QFileInfo(QFileInfo(path).absolutePath()).isWritable())
        return database.open();
    if (database.open()) {
        QSqlQuery probe(database);
        if (probe.exec(u"SELECT count(*) FROM sqlite_master"_s))
            return true;
        database.close();
    }
    database.setDatabaseName(
        QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + u"?immutable=1"_s);
    database.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"_s);
    return database.open();
}

// A file, or a folder for its journal, that this user may not write.
bool cannotWrite(const QFileInfo &file)
{
    const QFileInfo folder(file.absolutePath());
    return file.exists() && (!file.isWritable() || !folder.isWritable());
}

// A sound file of the current version, opened only to read: the window
// shows it, the list's selection reads its rests, and no run is kept in it.
OpenResult openReadOnly(const QString &connectionName, const QString &path, const QString &why)
{
    Checked checked;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(driver, connectionName);
        checked = openToRead(database, path, busyTimeoutMs) ? checkIntegrity(database, true)
                                                            : judge(database.lastError(), true);
        if (checked.check == Check::good && userVersion(database) != schemaVersion) {
            checked = {.check = Check::failed,
                .error = u"version %1, not this program's %2, and it cannot be written"_s
                             .arg(userVersion(database))
                             .arg(schemaVersion)};
        }
        if (checked.check == Check::good)
            return {.opened = true, .readOnly = true, .error = why};
        database.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    // Unreadable as well: not this program's to judge, let alone to move.
    return {.error = why + u"; "_s + checked.error};
}

// A missing file counts as moved, as the journal and index often don't exist.
bool moveAside(const QString &from, const QString &to)
{
    return !QFile::exists(from) || QFile::rename(from, to);
}

} // namespace

QString setAsidePath(const QString &path, const QDateTime &now)
{
    const QString base = path + u".broken-"_s + now.toString(u"yyyyMMdd-HHmmss"_s);
    QString candidate = base;
    // The "-wal" name must be free too, since the journal is moved beside the candidate.
    for (int n = 2; QFile::exists(candidate) || QFile::exists(candidate + u"-wal"_s); ++n)
        candidate = base + u'-' + QString::number(n);
    return candidate;
}

OpenResult openDatabase(const QString &connectionName, const QString &path)
{
    if (!QSqlDatabase::isDriverAvailable(driver))
        return {.error = u"the Qt SQL driver for SQLite (QSQLITE) is missing"_s};
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return {.error = u"cannot make the folder %1"_s.arg(QFileInfo(path).absolutePath())};

    if (cannotWrite(QFileInfo(path)))
        return openReadOnly(connectionName, path, u"the file or its folder is read-only"_s);

    OpenResult result;
    // Another program may be creating or migrating the same file right now.
    QDeadlineTimer patience(10 * busyTimeoutMs);
    for (int attempt = 0; attempt < 2;) {
        Checked checked;
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(driver, connectionName);
            database.setDatabaseName(path);
            database.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(busyTimeoutMs));
            const QFileInfo file(path);
            checked = openAndCheck(database, file.exists() && file.size() > 0);
            if (checked.check == Check::good) {
                QString error = {};
                switch (migrate(database, &error)) {
                case MigrationResult::done:
                    result.opened = true;
                    return result;
                case MigrationResult::busy:
                    checked = {.check = Check::busy, .error = error};
                    break;
                case MigrationResult::newerFile:
                case MigrationResult::failed:
                    checked = {.check = Check::failed, .error = error};
                    break;
                }
            }
            database.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
        result.error = checked.error;
        if (checked.check == Check::busy && !patience.hasExpired()) {
            QThread::msleep(50);
            continue;
        }
        if (checked.check == Check::readOnly)
            return openReadOnly(connectionName, path, checked.error);
        if (checked.check != Check::broken || attempt++ > 0)
            return result;
        const QString aside = setAsidePath(path, QDateTime::currentDateTime());
        if (!moveAside(path, aside)) {
            result.error += u"; it cannot be moved to %1"_s.arg(aside);
            return result;
        }
        // The journal and index belong to the broken file; they go with it.
        moveAside(path + u"-wal"_s, aside + u"-wal"_s);
        moveAside(path + u"-shm"_s, aside + u"-shm"_s);
        result.setAside = aside;
    }
    return result;
}

bool openForReading(const QString &connectionName, const QString &path, QString *error)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(driver, connectionName);
    // Readers in WAL mode do not wait for writers; this covers a checkpoint.
    if (!openToRead(database, path, 100)) {
        *error = database.lastError().text();
        return false;
    }
    return true;
}

} // namespace tarnel::history
