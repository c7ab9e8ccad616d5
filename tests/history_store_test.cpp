// The history store on real SQLite files: its schema and migration, what a
// run leaves in it, several writers at once, a writer killed mid-run, a broken
// file set aside, and a folder it cannot write to.
#include "history/history_database.h"
#include "history/history_reader.h"
#include "history/history_schema.h"
#include "history/history_store.h"
#include "history/history_writer.h"
#include "support/history_seed.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// A connection of the test's own, to look at a file as it is.
class Peek final {
public:
    // Qt keeps connections by name for the whole process, and adding a name again would replace
    // the connection of another Peek, so each gets a number of its own. SQLite makes a missing
    // file on opening, which the migration tests use to start from an empty one; its folder must
    // already exist.
    explicit Peek(const QString &path)
        : m_name(u"peek-%1"_s.arg(++count))
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        database.setDatabaseName(path);
        database.open();
    }
    // Qt wants no handle or query of a connection left when it is removed. Tests that take
    // database() therefore declare it, and their queries, after the Peek, so that they are gone
    // before it.
    ~Peek() { QSqlDatabase::removeDatabase(m_name); }
    Peek(const Peek &) = delete;
    Peek &operator=(const Peek &) = delete;

    QSqlDatabase database() const { return QSqlDatabase::database(m_name); }
    // The first column of the first row. When a statement fails the error's text comes back
    // instead, so a failed comparison of strings shows what SQLite said.
    QVariant value(const QString &sql) const
    {
        QSqlQuery query(database());
        if (!query.exec(sql) || !query.next())
            return QVariant(query.lastError().text());
        return query.value(0);
    }
    QList<QVariantList> rows(const QString &sql) const
    {
        QList<QVariantList> all;
        QSqlQuery query(database());
        query.exec(sql);
        while (query.next()) {
            QVariantList row;
            // A NULL becomes a plain QVariant(), which the expected rows can be written with; the
            // driver's own null value carries a type. An empty string stays a string, so the two
            // can be told apart.
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.isNull(i) ? QVariant() : query.value(i));
            all.append(row);
        }
        return all;
    }

private:
    static inline int count = 0;
    QString m_name;
};

// Speed and service are fixed because tests find them again in the runs table; the time is the
// clock's, so no test compares it with a written value.
history::RunStart runStart(const QString &domain)
{
    return {.time = QDateTime::currentDateTimeUtc(),
        .domain = domain,
        .speed = 15,
        .service = u"built-in"_s};
}

// Starts from a seeded page of example.com and sets what the counts depend on: the outcome, the
// rel words and, for a linked page, a target. The rest is as seedPage makes it.
proof::PageResult page(int number, proof::Outcome outcome, std::string rel = {})
{
    proof::PageResult result = testing::seedPage(u"example.com"_s, number);
    result.outcome = outcome;
    result.evidence.linkRel = std::move(rel);
    if (outcome == proof::Outcome::linked)
        result.evidence.linkHref = "http://example.com/";
    return result;
}

// Gives an empty array when the file cannot be opened. The tests use it before and after a store
// has had the file, to show that not a byte of it changed.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The child's side of the tests that need a second process. Writes `pages`
// pages of one run (all of them, for -1: until killed), printing each page
// once it is committed.
int writeScenario(const QString &path, int pages, const QString &domain)
{
    history::HistoryStore store(path);
    const int run = store.startRun(runStart(domain));
    // The parent waits for this line before it begins its own writing. Output to a pipe is held
    // back in a buffer, so without the flush the line would stay in this process.
    std::printf("ready\n");
    std::fflush(stdout);
    // With a negative count the condition stays true and the loop goes on until the process is
    // killed or a flush runs out of time.
    for (int k = 1; pages < 0 || k <= pages; ++k) {
        store.addPage(run, testing::seedPage(domain, k));
        // The page is announced after the flush has confirmed it, never before. The test that
        // kills this process counts on every announced page being in the file.
        if (!store.flush(30000))
            return 3;
        std::printf("committed %d\n", k);
        std::fflush(stdout);
    }
    store.endRun(run, {.time = QDateTime::currentDateTimeUtc(), .outcome = u"completed"_s});
    return store.flush(30000) && store.lastProblem().isEmpty() ? 0 : 4;
}

// A user who cannot write the folder (root ignores modes, so it becomes
// nobody first): the run's calls go through, one problem is told.
int readOnlyScenario(const QString &path)
{
    // The group has to go first: once the process has given up root by setuid, it may no longer
    // change its group. Both are done before the store exists, so the store never touches the file
    // with root's rights.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        return 5;
    history::HistoryStore store(path);
    QSignalSpy problems(&store, &history::HistoryStore::problem);
    const int run = store.startRun(runStart(u"example.com"_s));
    for (int k = 1; k <= 5; ++k)
        store.addPage(run, testing::seedPage(u"example.com"_s, k));
    store.endRun(run, {.time = QDateTime::currentDateTimeUtc(), .outcome = u"completed"_s});
    // All the run's calls were made without waiting for the store to be ready. The flush has to
    // succeed even where there is no file to write to, or a program would hang on its history.
    if (!store.flush(30000) || !QTest::qWaitFor([&] { return store.isReady(); }))
        return 6;
    // Lets signals that are still queued for this thread arrive, so that the spy's count is
    // complete when it is printed.
    QCoreApplication::processEvents();
    std::printf("problems %d available %d\n", int(problems.size()), int(store.isAvailable()));
    return 0;
}

// Holds the file's write lock for `ms` milliseconds, as another program
// in the middle of a long write would.
int holdScenario(const QString &path, int ms)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"holder"_s);
    database.setDatabaseName(path);
    QSqlQuery query(database);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, where a plain BEGIN would wait for the
    // first write. Nothing needs to be changed in the file to keep other writers out.
    if (!database.open() || !query.exec(u"BEGIN IMMEDIATE"_s))
        return 7;
    // Said once the lock is really held, so that the parent can give its store pages in the
    // knowledge that they will meet it.
    std::printf("held\n");
    std::fflush(stdout);
    QThread::msleep(ms);
    return query.exec(u"COMMIT"_s) ? 0 : 8;
}

// A user who may read the file but not write it, or its folder: what the
// store made of it, and whether a run's calls went through without a word.
int readOnlyFileScenario(const QString &path)
{
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        return 5;
    history::HistoryStore store(path);
    QSignalSpy problems(&store, &history::HistoryStore::problem);
    if (!QTest::qWaitFor([&] { return store.isReady(); }, 30000))
        return 6;
    // Counted before the run below is given, so the number is what the store read from the file
    // and not what this run added.
    const qsizetype templates = store.templateStates().size();
    const int run = store.startRun(runStart(u"example.com"_s));
    store.addPage(run, testing::seedPage(u"example.com"_s, 1));
    store.endRun(run, {.time = QDateTime::currentDateTimeUtc(), .outcome = u"completed"_s});
    if (!store.flush(30000))
        return 6;
    QCoreApplication::processEvents();
    // The parent splits the output at the line break: these numbers are compared as a whole line,
    // and the problem's text on the next line is searched for a few words.
    std::printf("problems %d available %d templates %d\n", int(problems.size()),
        int(store.isAvailable()), int(templates));
    std::printf("%s\n", qPrintable(store.lastProblem()));
    return 0;
}

// Picks the scenario by its name and exact number of arguments; main makes sure that there is a
// name. The exit codes differ by step, so a failed test tells where the child stopped: 2 for an
// unknown command, 3 and 4 while writing, 5 for the change of user, 6 for waiting, 7 and 8 for the
// lock.
int runScenario(const QStringList &arguments)
{
    const QString &name = arguments.at(0);
    if (name == u"hold"_s && arguments.size() == 3)
        return holdScenario(arguments.at(1), arguments.at(2).toInt());
    if (name == u"read-only-file"_s && arguments.size() == 2)
        return readOnlyFileScenario(arguments.at(1));
    if (name == u"write"_s && arguments.size() == 4)
        return writeScenario(arguments.at(1), arguments.at(2).toInt(), arguments.at(3));
    if (name == u"read-only"_s && arguments.size() == 2)
        return readOnlyScenario(arguments.at(1));
    return 2;
}

} // namespace

// Qt Test runs the private slots one after another. Many of them put a store in a block of its
// own: leaving the block ends the store and its queue, so that what is looked at afterwards is
// what reached the file.
class HistoryStoreTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Called by Qt Test before every test and every row of its data, so each starts with an empty
    // folder. The tarnel folder inside it is not made: the store makes it itself, and tests that
    // put a file there first have to call mkpath.
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_path = m_folder->filePath(u"tarnel/history.sqlite"_s);
    }

    void defaultPathFollowsTheStateFolder()
    {
        qputenv("XDG_STATE_HOME", "/somewhere/state");
        QCOMPARE(history::HistoryStore::defaultPath(), u"/somewhere/state/tarnel/history.sqlite"_s);
        // A relative path does not count: the XDG rules want an absolute one, so the path falls
        // back to the state folder under the home folder.
        qputenv("XDG_STATE_HOME", "relative/state");
        QCOMPARE(history::HistoryStore::defaultPath(),
            QDir::homePath() + u"/.local/state/tarnel/history.sqlite"_s);
        qunsetenv("XDG_STATE_HOME");
    }

    void newFileGetsTheCurrentSchema()
    {
        {
            history::HistoryStore store(m_path);
            // The file is opened away from this thread, so the constructor returns before it is
            // known how that went. isAvailable() and lastProblem() are asked once isReady() is
            // true.
            QTRY_VERIFY(store.isReady());
            QVERIFY(store.isAvailable());
            QVERIFY(store.lastProblem().isEmpty());
        }
        const Peek peek(m_path);
        QCOMPARE(peek.value(u"PRAGMA user_version"_s).toInt(), history::schemaVersion);
        // SQLite notes the WAL mode in the file itself, so a connection that never asked for it
        // sees it too.
        QCOMPARE(peek.value(u"PRAGMA journal_mode"_s).toString(), u"wal"_s);
        const auto tables
            = peek.rows(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"_s);
        QStringList names;
        for (const QVariantList &row : tables)
            names.append(row.at(0).toString());
        // The query sorts by name, so this is the full list in order. A step of the schema that
        // adds a table has to add it here as well.
        QCOMPARE(names,
            QStringList({u"domain_pages"_s, u"domain_positions"_s, u"imported_links"_s,
                u"link_imports"_s, u"pages"_s, u"robots_txt"_s, u"runs"_s, u"templates"_s}));
    }

    // A version 1 file, as the previous program left it (tests/data, made by
    // history-v1.sql), gains the counts, the domains' pages and the
    // templates' state from the pages it holds.
    void migratesAVersion1File()
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QVERIFY(QFile::copy(QStringLiteral(TARNEL_TEST_DATA "/history-v1.sqlite"), m_path));
        // QFile::copy carries the permissions over, and the test data may be write-protected; the
        // store needs to write the copy to bring it up to date.
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner));
        {
            const Peek peek(m_path);
            QCOMPARE(peek.value(u"PRAGMA user_version"_s).toInt(), 1);
            QCOMPARE(peek.value(u"SELECT count(*) FROM pages"_s).toInt(), 5);
            // Not followed either: a ugc link, and links that one crawler may not follow.
            QSqlDatabase database = peek.database();
            QSqlQuery query(database);
            // Added to the five pages of the file to cover the finer parts of the rule. The first
            // two links count as not followed, for ugc and for googlebot's nofollow. The third
            // does not: bingbot's noindex says nothing about links.
            const char *pages[] = {
                "(1, 6, 'https://e.test/{domain}', 'https://e.test/example.com', 'linked', "
                "'http://example.com/e', 'ugc', NULL, 7000)",
                "(1, 7, 'https://f.test/{domain}', 'https://f.test/example.com', 'linked', "
                "'http://example.com/f', NULL, 'noindex; googlebot: nofollow', 8000)",
                "(1, 8, 'https://g.test/{domain}', 'https://g.test/example.com', 'linked', "
                "'http://example.com/g', NULL, 'bingbot: noindex', 9000)",
            };
            for (const char *values : pages) {
                QVERIFY2(query.exec(u"INSERT INTO pages (run_id, page, template, address, outcome,"
                                    " link_href, link_rel, robots, seen_at) VALUES "_s
                             + QString::fromUtf8(values)),
                    qPrintable(query.lastError().text()));
            }
        }
        {
            history::HistoryStore store(m_path);
            QTRY_VERIFY(store.isReady());
            QVERIFY(store.isAvailable());
            const history::TemplateState a
                = store.templateStates().value(u"https://a.test/{domain}"_s);
            // The state is built from the pages alone, as version 1 had no table for it. The two
            // visits to a.test come newest first: shown at 6000, linked before that.
            QCOMPARE(a.visits, 2);
            QCOMPARE(a.recent.size(), 2);
            QCOMPARE(a.recent.at(0).outcome, proof::Outcome::shown);
            QCOMPARE(a.recent.at(0).time.toMSecsSinceEpoch(), 6000);
            QCOMPARE(a.recent.at(1).outcome, proof::Outcome::linked);
        }
        const Peek peek(m_path);
        QCOMPARE(peek.value(u"PRAGMA user_version"_s).toInt(), history::schemaVersion);
        // Eight pages were asked for and seven shown, where shown takes in the named and the
        // linked ones. Three of the four links are not followed: the nofollow of a.test, the ugc
        // of e.test and the googlebot line of f.test.
        QCOMPARE(peek.rows(u"SELECT requested, shown, named, linked, nofollow FROM runs"_s),
            QList<QVariantList>({{8, 7, 1, 4, 3}}));
        // The page at a.test linked at 2000 and was merely shown at 6000. So it has one sighting,
        // keeps the words of that sighting and reports shown as its last outcome.
        QCOMPARE(peek.rows(u"SELECT address, first_seen, last_seen, times, last_outcome, link_rel"
                           " FROM domain_pages ORDER BY address"_s),
            QList<QVariantList>(
                {{u"https://a.test/example.com"_s, 2000, 2000, 1, u"shown"_s, u"nofollow"_s},
                    {u"https://b.test/example.com"_s, 3000, 3000, 1, u"named"_s, QVariant()},
                    {u"https://e.test/example.com"_s, 7000, 7000, 1, u"linked"_s, u"ugc"_s},
                    {u"https://f.test/example.com"_s, 8000, 8000, 1, u"linked"_s, QVariant()},
                    {u"https://g.test/example.com"_s, 9000, 9000, 1, u"linked"_s, QVariant()}}));
        // The domain's pages say the same of each link as the counts.
        QList<bool> notFollowed;
        // Asks the program's own rule about the words stored for each link. In the order of the
        // addresses a, e, f and g, the last is the one that is followed.
        for (const QVariantList &row : peek.rows(u"SELECT link_rel, robots FROM domain_pages"
                                                 " WHERE link_href IS NOT NULL ORDER BY address"_s))
            notFollowed.append(!proof::isFollowed({.linkRel = row.at(0).toString().toStdString(),
                .robots = row.at(1).toString().toStdString()}));
        QCOMPARE(notFollowed, QList<bool>({true, true, true, false}));
    }

    // A version 2 file knows each domain's place by its index alone; the
    // line is kept from the next run on.
    void migratesAVersion2File()
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        {
            const Peek peek(m_path);
            QSqlDatabase database = peek.database();
            QString error;
            // The last argument stops the steps at version 2, so the old file is made by the very
            // steps that the store goes on from. The empty file Peek has just made is where they
            // start.
            QCOMPARE(history::migrate(database, &error, 2), history::MigrationResult::done);
            QSqlQuery query(database);
            QVERIFY(query.exec(u"INSERT INTO domain_positions (domain, position, updated_at)"
                               " VALUES ('example.com', 7, 1000)"_s));
        }
        // Both halves of a place: the index, and the line expected there, which the older file had
        // no column for.
        const history::ListPosition next{.index = 8, .next = u"https://b.test/{domain}"_s};
        {
            history::HistoryStore store(m_path);
            QTRY_VERIFY(store.isReady());
            QVERIFY(store.isAvailable());
            // The migrated row has its index and an empty line. Setting the place below fills in
            // both.
            QCOMPARE(store.listPosition(u"example.com"_s), history::ListPosition{.index = 7});
            store.setListPosition(u"example.com"_s, next);
            QVERIFY(store.flush(10000));
        }
        const Peek peek(m_path);
        QCOMPARE(peek.value(u"PRAGMA user_version"_s).toInt(), history::schemaVersion);
        QCOMPARE(peek.rows(u"SELECT position, next_line FROM domain_positions"_s),
            QList<QVariantList>({{8, next.next}}));
    }

    // A version 3 file counted ugc, sponsored and one crawler's nofollow as
    // followed: the step to 4 counts every run's nofollow again, by the same
    // rule as the writer, and leaves its other counts as they were.
    void migratesAVersion3File()
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        {
            const Peek peek(m_path);
            QSqlDatabase database = peek.database();
            QString error;
            QCOMPARE(history::migrate(database, &error, 3), history::MigrationResult::done);
            QSqlQuery query(database);
            // Run 1 is given totals that do not fit its pages, 9 requested for six rows, so that a
            // step which counted everything again would show. Run 2 claims four nofollow links and
            // has no pages at all.
            const char *statements[] = {
                "INSERT INTO runs (id, started_at, domain, service, requested, shown, named,"
                " linked, nofollow) VALUES (1, 1000, 'example.com', 'built-in', 9, 8, 0, 6, 1),"
                " (2, 2000, 'example.com', 'built-in', 0, 0, 0, 0, 4)",
                "INSERT INTO pages (run_id, page, template, address, outcome, link_href, link_rel,"
                " robots, seen_at) VALUES"
                " (1, 1, 't1', 'a1', 'linked', 'http://example.com/', 'nofollow', NULL, 1100),"
                " (1, 2, 't2', 'a2', 'linked', 'http://example.com/', 'ugc sponsored', NULL, 1200),"
                " (1, 3, 't3', 'a3', 'linked', 'http://example.com/', NULL,"
                "  'noindex; baiduspider: nofollow', 1300),"
                " (1, 4, 't4', 'a4', 'linked', 'http://example.com/', NULL, 'noindex', 1400),"
                " (1, 5, 't5', 'a5', 'linked', 'http://example.com/', NULL, NULL, 1500),"
                " (1, 6, 't6', 'a6', 'named', NULL, 'nofollow', NULL, 1600)",
            };
            for (const char *statement : statements)
                QVERIFY2(
                    query.exec(QString::fromUtf8(statement)), qPrintable(query.lastError().text()));
        }
        {
            history::HistoryStore store(m_path);
            QTRY_VERIFY(store.isReady());
            QVERIFY(store.isAvailable());
        }
        const Peek peek(m_path);
        QCOMPARE(peek.value(u"PRAGMA user_version"_s).toInt(), history::schemaVersion);
        // The nofollow of run 1 goes from 1 to 3: a1 by its rel, a2 by ugc sponsored, a3 by
        // baiduspider's line. The noindex of a4 and the bare link of a5 are followed, and a6 is
        // named, not linked. Run 2 drops to 0, and the other totals stay.
        QCOMPARE(peek.rows(u"SELECT id, requested, shown, named, linked, nofollow FROM runs"
                           " ORDER BY id"_s),
            QList<QVariantList>({{1, 9, 8, 0, 6, 3}, {2, 0, 0, 0, 0, 0}}));
    }

    // A version 4 file has no imported links: the step to 5 adds their
    // tables, empty, and leaves the runs as they were.
    void migratesAVersion4FileToLinkImports()
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        {
            const Peek peek(m_path);
            QSqlDatabase database = peek.database();
            QString error;
            QCOMPARE(history::migrate(database, &error, 4), history::MigrationResult::done);
            QSqlQuery query(database);
            QVERIFY(query.exec(u"INSERT INTO runs (id, started_at, domain, service, requested)"
                               " VALUES (1, 1000, 'example.com', 'built-in', 1)"_s));
            QVERIFY(query.exec(u"INSERT INTO pages (run_id, page, template, address, outcome,"
                               " seen_at) VALUES (1, 1, 't1', 'https://q1.test/example.com',"
                               " 'shown', 1100)"_s));
            // The query has to fail here. It proves that the table is missing at version 4, so
            // that finding it later is the work of the step.
            QVERIFY(!query.exec(u"SELECT count(*) FROM link_imports"_s));
        }
        {
            history::HistoryStore store(m_path);
            QTRY_VERIFY(store.isReady());
            QVERIFY(store.isAvailable());
        }
        const Peek peek(m_path);
        QCOMPARE(peek.value(u"PRAGMA user_version"_s).toInt(), history::schemaVersion);
        QCOMPARE(peek.value(u"SELECT count(*) FROM link_imports"_s).toInt(), 0);
        QCOMPARE(peek.value(u"SELECT count(*) FROM imported_links"_s).toInt(), 0);
        QCOMPARE(peek.rows(u"SELECT id, domain, requested FROM runs"_s),
            QList<QVariantList>({{1, u"example.com"_s, 1}}));
        QCOMPARE(peek.rows(u"SELECT name FROM sqlite_master WHERE name LIKE 'imported_links_by%'"
                           " ORDER BY name"_s),
            QList<QVariantList>({{u"imported_links_by_address"_s}, {u"imported_links_by_host"_s}}));
    }

    // A version 4 file keeps its pages as they were (not judged), and then
    // takes each page's verdict with its evidence, the line's visit that can
    // never count, and each host's robots.txt, which a later store has again.
    void migratesAVersion4File()
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        {
            const Peek peek(m_path);
            QSqlDatabase database = peek.database();
            QString error;
            QCOMPARE(history::migrate(database, &error, 4), history::MigrationResult::done);
            QSqlQuery query(database);
            // The row for domain_pages is given without column names, so its eleven values must
            // stand in the order version 4 has them. In templates, a visit is written as its time
            // and outcome with a colon between: 1100:linked.
            const char *statements[] = {
                "INSERT INTO runs (id, started_at, domain, service) VALUES (1, 1000, 'example.com',"
                " 'built-in')",
                "INSERT INTO pages (run_id, page, template, address, outcome, link_href, seen_at)"
                " VALUES (1, 1, 't1', 'a1', 'linked', 'http://example.com/', 1100)",
                "INSERT INTO domain_pages VALUES ('example.com', 'a1', 't1', 1100, 1100, 1, 1100,"
                " 'linked', 'http://example.com/', NULL, NULL)",
                "INSERT INTO templates (template, visits, last_visit, recent) VALUES"
                " ('t1', 1, 1100, '1100:linked')",
            };
            for (const char *statement : statements)
                QVERIFY2(
                    query.exec(QString::fromUtf8(statement)), qPrintable(query.lastError().text()));
        }
        const proof::RobotsTxtCopy copy{.origin = "http://q1.test",
            .fetchedAtMs = 5000,
            .access = proof::RobotsAccess::rules,
            .status = 200,
            .body = "User-agent: *\nDisallow: /\n"};
        {
            history::HistoryStore store(m_path);
            QTRY_VERIFY(store.isReady());
            QVERIFY(store.isAvailable());
            QCOMPARE(store.templateStates().value(u"t1"_s).recent.size(), 1);
            const int run = store.startRun(runStart(u"example.com"_s));
            // Sent to the template and address of the old rows, so that this visit has to update
            // what the migration kept and not add lines beside it.
            proof::PageResult page = testing::seedPage(u"example.com"_s, 7);
            page.queryTemplate = "t1";
            page.address = "a1";
            page.evidence.indexable = "no";
            page.evidence.indexReason = "robots.txt";
            page.evidence.status = 200;
            page.evidence.canonical = "self";
            page.evidence.robotsTxt = "googlebot disallowed";
            store.addPage(run, page);
            store.keepRobotsTxt(copy);
            // Asked before the flush: a robots.txt that has just been kept must be there for the
            // next page without waiting for the file.
            QVERIFY(store.robotsTxt(copy.origin));
            QVERIFY(store.flush(10000));
        }
        {
            const Peek peek(m_path);
            QCOMPARE(peek.value(u"PRAGMA user_version"_s).toInt(), history::schemaVersion);
            // The old page has NULL in all five new columns, which says that it was never judged.
            // That differs from a verdict of no.
            QCOMPARE(peek.rows(u"SELECT indexable, index_reason, status, canonical, robots_txt"
                               " FROM pages ORDER BY id"_s),
                QList<QVariantList>({{QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                    {u"no"_s, u"robots.txt"_s, 200, u"self"_s, u"googlebot disallowed"_s}}));
            QCOMPARE(peek.rows(u"SELECT indexable, index_reason FROM domain_pages"_s),
                QList<QVariantList>({{u"no"_s, u"robots.txt"_s}}));
            // The new visit stands in front of the old one and has a third part, the reason it can
            // never count. Its time comes from the clock, so the comparison starts after it.
            QVERIFY(peek.value(u"SELECT recent FROM templates WHERE template = 't1'"_s)
                        .toString()
                        .endsWith(u":linked:robots.txt;1100:linked"_s));
        }
        // A second store has nothing in memory from the first, so the robots.txt and the visit's
        // reason can come from the file alone.
        history::HistoryStore again(m_path);
        QTRY_VERIFY(again.isReady());
        const std::optional<proof::RobotsTxtCopy> kept = again.robotsTxt(copy.origin);
        QVERIFY(kept);
        QCOMPARE(kept->body, copy.body);
        QCOMPARE(kept->fetchedAtMs, copy.fetchedAtMs);
        QCOMPARE(kept->access, proof::RobotsAccess::rules);
        QCOMPARE(again.templateStates().value(u"t1"_s).recent.front().unindexable, u"robots.txt"_s);
    }

    void aNewerFileIsLeftAsItIs()
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        {
            const Peek peek(m_path);
            // Used for its effect: the statement sets the version and returns no row. The number
            // has to stay above history::schemaVersion, or the store would not take the file for a
            // newer one.
            peek.value(u"PRAGMA user_version = 7"_s);
        }
        const QByteArray before = contents(m_path);
        history::HistoryStore store(m_path);
        QSignalSpy problems(&store, &history::HistoryStore::problem);
        QTRY_VERIFY(store.isReady());
        QVERIFY(!store.isAvailable());
        QCOMPARE(problems.size(), 1);
        // With no file in use a flush must still report success, as there is nothing left to wait
        // for.
        QVERIFY(store.flush(10000));
        QCOMPARE(contents(m_path), before);
        // A file from a newer program is sound, so it must not be moved away as a broken one would
        // be.
        QCOMPARE(
            QDir(QFileInfo(m_path).absolutePath()).entryList({u"*.broken-*"_s}), QStringList());
    }

    // Every page is committed when it is given, with its evidence, and the
    // run's counts, the domain's pages and the template's state move with it.
    void aRunLeavesItsPagesAndCounts()
    {
        history::HistoryStore store(m_path);
        QSignalSpy changed(&store, &history::HistoryStore::templateStateChanged);
        const int run = store.startRun(runStart(u"Example.COM"_s));
        proof::PageResult linked = page(1, proof::Outcome::linked, "nofollow ugc");
        linked.evidence.robots = "noindex";
        store.addPage(run, linked);
        store.addPage(run, page(2, proof::Outcome::named));
        store.addPage(run, page(3, proof::Outcome::notShown));
        store.addPage(run, page(4, proof::Outcome::shown));
        store.addPage(run, page(5, proof::Outcome::unknown));
        store.addPage(run, page(6, proof::Outcome::linked, "sponsored")); // not followed either
        store.endRun(run,
            {.time = QDateTime::currentDateTimeUtc(),
                .outcome = u"closed"_s,
                .reason = u"窗口关闭"_s});
        QVERIFY(store.flush(10000));
        // One change is told for each page, the unknown one included. The signals reach this
        // thread through its event loop, hence the waiting comparison.
        QTRY_COMPARE(changed.size(), 6);
        QCOMPARE(
            store.templateStates().value(u"https://q3.test/{domain}"_s).recent.value(0).outcome,
            proof::Outcome::notShown);

        const Peek peek(m_path);
        // Of six pages four count as shown: two linked, one named, one merely shown. Both links
        // count as nofollow, the first by its rel and the last by sponsored. The domain was given
        // as Example.COM.
        QCOMPARE(
            peek.rows(u"SELECT domain, speed, service, outcome, reason, requested, shown, named,"
                      " linked, nofollow FROM runs"_s),
            QList<QVariantList>({{u"example.com"_s, 15, u"built-in"_s, u"closed"_s, u"窗口关闭"_s,
                6, 4, 1, 2, 2}}));
        QCOMPARE(peek.rows(u"SELECT page, outcome, link_href, link_rel, robots, reason FROM pages"
                           " WHERE page IN (1, 3) ORDER BY page"_s),
            QList<QVariantList>({{1, u"linked"_s, u"http://example.com/"_s, u"nofollow ugc"_s,
                                     u"noindex"_s, QVariant()},
                {3, u"not shown"_s, QVariant(), QVariant(), QVariant(), u"framing refused"_s}}));
        // Pages 1, 2 and 6, which linked or named the domain; the other three leave no line here.
        QCOMPARE(
            peek.value(u"SELECT count(*) FROM domain_pages WHERE domain = 'example.com'"_s).toInt(),
            3);
    }

    // A second run finds a page that linked no longer linking: the line
    // keeps when it was first and last seen, and shows the latest outcome.
    void aDomainsPagesKeepFirstAndLastSeen()
    {
        history::HistoryStore store(m_path);
        const int first = store.startRun(runStart(u"example.com"_s));
        store.addPage(first, page(7, proof::Outcome::linked));
        QVERIFY(store.flush(10000));
        // Times are kept in milliseconds, and two runs could fall into the same one. The pause
        // makes the strict comparisons in the query below hold.
        QTest::qWait(5);
        const int second = store.startRun(runStart(u"example.com"_s));
        store.addPage(second, page(7, proof::Outcome::linked, "nofollow"));
        QVERIFY(store.flush(10000));
        QTest::qWait(5);
        const int third = store.startRun(runStart(u"example.com"_s));
        store.addPage(third, page(7, proof::Outcome::shown));
        QVERIFY(store.flush(10000));

        const Peek peek(m_path);
        // The times come from the clock, so SQLite compares them and returns 1 for true. Two of
        // three visits were sightings, and the rel words are those of the second, which the later
        // shown visit did not wipe out.
        const auto rows = peek.rows(u"SELECT first_seen < last_seen, last_visit > last_seen, times,"
                                    " last_outcome, link_rel FROM domain_pages"_s);
        QCOMPARE(rows, QList<QVariantList>({{1, 1, 2, u"shown"_s, u"nofollow"_s}}));
    }

    // What was queued before the store goes is written before it has gone.
    void theQueueDrainsAtTheEnd()
    {
        {
            history::HistoryStore store(m_path);
            const int run = store.startRun(runStart(u"example.com"_s));
            // No flush follows, unlike in the other tests: most of these pages may still be
            // waiting when the block ends, and it is the store's destructor that has to see them
            // written.
            for (int k = 1; k <= 200; ++k)
                store.addPage(run, testing::seedPage(u"example.com"_s, k));
            store.endRun(run, {.time = QDateTime::currentDateTimeUtc(), .outcome = u"completed"_s});
        }
        const Peek peek(m_path);
        QCOMPARE(peek.rows(u"SELECT requested, outcome FROM runs"_s),
            QList<QVariantList>({{200, u"completed"_s}}));
    }

    // The writer decides a line's rest in the transaction that records its
    // visit, by the rule alone: a plain store, no program around it, and
    // what a fresh store and the reader find in the file.
    void aLinesRestIsWrittenWithItsVisit_data()
    {
        QTest::addColumn<QString>("visits"); // oldest first: n not shown, s shown, u unknown
        QTest::addColumn<int>("restsFromVisit"); // the visit the rest counts from; -1: none
        // Visits are counted from 0, so in nnn the rest starts at visit 2, the third in a row that
        // was not shown. Two, as in the next row, are not enough.
        QTest::newRow("three not shown") << u"nnn"_s << 2;
        QTest::newRow("two not shown") << u"nn"_s << -1;
        // An unknown visit neither adds to the row nor breaks it: the rest of nnnu still counts
        // from visit 2, and in nunn the third miss is visit 3.
        QTest::newRow("an unknown after them") << u"nnnu"_s << 2;
        QTest::newRow("an unknown among them") << u"nunn"_s << 3;
        QTest::newRow("shown ends the rest") << u"nnns"_s << -1;
        // A further miss moves the rest on: misses 1 to 3 already bring one, and visit 4 makes it
        // count from itself.
        QTest::newRow("across runs, four") << u"snnnn"_s << 4;
    }

    void aLinesRestIsWrittenWithItsVisit()
    {
        QFETCH(QString, visits);
        QFETCH(int, restsFromVisit);
        const QString line = u"https://rest.test/{domain}"_s;
        {
            history::HistoryStore store(m_path);
            QSignalSpy changed(&store, &history::HistoryStore::templateStateChanged);
            for (const QChar kind : visits) {
                // A run of its own for each visit, as runs of different domains make them.
                const int run = store.startRun(runStart(u"example.com"_s));
                proof::PageResult result = page(1,
                    kind == u'n'       ? proof::Outcome::notShown
                        : kind == u's' ? proof::Outcome::shown
                                       : proof::Outcome::unknown);
                result.queryTemplate = line.toStdString();
                store.addPage(run, result);
                // Waiting after each visit, with the pause below, keeps the visits in separate
                // writes with different times. The rest is later matched to a visit by its time.
                QVERIFY(store.flush(10000));
                QTest::qWait(2); // the visits' times apart
            }
            // One change a visit: the rest came with it, not after it.
            QTRY_COMPARE(changed.size(), visits.size());
        }
        history::HistoryReader reader(m_path);
        QCOMPARE(reader.open(), QString());
        const QList<history::TemplateRow> rows = reader.templates();
        QCOMPARE(rows.size(), 1);
        const history::TemplateState &read = rows.at(0).state;
        // Newest first in the file.
        const QDateTime expected = restsFromVisit < 0
            ? QDateTime()
            : read.recent.at(visits.size() - 1 - restsFromVisit).time.addDays(14);
        QCOMPARE(read.restingUntil, expected);

        // The reader and a new store reach the state by different code, and both have to come to
        // the same rest.
        history::HistoryStore fresh(m_path);
        QTRY_VERIFY(fresh.isReady());
        QCOMPARE(fresh.templateStates().value(line).restingUntil, expected);
    }

    void restingWakingAndListPositionsLast()
    {
        const QString line = u"https://q1.test/{domain}"_s;
        const QDateTime until = QDateTime::currentDateTimeUtc().addDays(14);
        const history::ListPosition place{.index = 52, .next = line};
        {
            history::HistoryStore store(m_path);
            QTRY_VERIFY(store.isReady());
            store.restTemplate(line, until);
            // The domain's spelling does not matter: it is set as Example.com here, asked for in
            // lower case, and by the next store as EXAMPLE.com. The answer is there at once,
            // before the flush.
            store.setListPosition(u"Example.com"_s, place);
            QCOMPARE(store.listPosition(u"example.com"_s), place);
            QVERIFY(store.flush(10000));
            QTRY_COMPARE(store.templateStates().value(line).restingUntil.toMSecsSinceEpoch(),
                until.toMSecsSinceEpoch());
        }
        {
            history::HistoryStore store(m_path);
            QTRY_VERIFY(store.isReady());
            QCOMPARE(store.listPosition(u"EXAMPLE.com"_s), place);
            // A domain without a place gives no value at all, which a caller can tell from a place
            // at index 0.
            QCOMPARE(store.listPosition(u"other.com"_s), std::nullopt);
            QCOMPARE(store.templateStates().value(line).restingUntil.toMSecsSinceEpoch(),
                until.toMSecsSinceEpoch());
            // Waking ends the rest and leaves the time of waking. Nothing is flushed here, so the
            // third store below also shows that the change was written when this one went.
            store.wakeTemplate(line);
            QTRY_VERIFY(!store.templateStates().value(line).restingUntil.isValid());
            QVERIFY(store.templateStates().value(line).wokenAt.isValid());
        }
        history::HistoryStore store(m_path);
        QTRY_VERIFY(store.isReady());
        QVERIFY(!store.templateStates().value(line).restingUntil.isValid());
    }

    // Two stores of this process (two threads, two connections) and a
    // second process write the same file at once; every page is kept.
    void threeWritersAtOnce()
    {
        const int pages = 150;
        QProcess child;
        // The child is this same program, which main sends to writeScenario because of the first
        // argument.
        child.start(QCoreApplication::applicationFilePath(),
            {u"--scenario"_s, u"write"_s, m_path, QString::number(pages), u"child.test"_s});
        QVERIFY(child.waitForStarted());
        // Waits for the child's first line, so that it is up before the stores here begin and the
        // three really overlap. An ended child stops the wait too, and its exit code is checked
        // below.
        QVERIFY(QTest::qWaitFor(
            [&] { return child.canReadLine() || child.state() != QProcess::Running; }, 30000));
        history::HistoryStore first(m_path);
        history::HistoryStore second(m_path);
        const int a = first.startRun(runStart(u"first.test"_s));
        const int b = second.startRun(runStart(u"second.test"_s));
        for (int k = 1; k <= pages; ++k) {
            first.addPage(a, testing::seedPage(u"first.test"_s, k));
            second.addPage(b, testing::seedPage(u"second.test"_s, k));
        }
        QVERIFY(first.flush(60000));
        QVERIFY(second.flush(60000));
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(first.lastProblem().isEmpty());
        QVERIFY(second.lastProblem().isEmpty());

        const Peek peek(m_path);
        // Compares each run's own total with the rows that are there. A page lost to another
        // writer's lock, or counted and not stored, would set the two numbers apart.
        QCOMPARE(
            peek.rows(
                u"SELECT domain, requested, (SELECT count(*) FROM pages WHERE run_id = runs.id)"
                " FROM runs ORDER BY domain"_s),
            QList<QVariantList>({{u"child.test"_s, pages, pages}, {u"first.test"_s, pages, pages},
                {u"second.test"_s, pages, pages}}));
        // All three visit the same templates, so this row is changed by each of them. Were one to
        // write over another's update, the count would be below 3.
        QCOMPARE(
            peek.value(
                    u"SELECT visits FROM templates WHERE template = 'https://q1.test/{domain}'"_s)
                .toInt(),
            3);
    }

    // Killed mid-run, the writer loses nothing it had committed, and the
    // file opens as it is.
    void aKilledWriterKeepsItsCommittedPages()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
            {u"--scenario"_s, u"write"_s, m_path, u"-1"_s, u"killed.test"_s});
        QVERIFY(child.waitForStarted());
        int committed = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Takes in every line that has come and keeps the last number; the text before it
                // is ten characters long. The wait ends at 40 pages, or when the child has stopped
                // by itself, which the next check then reports.
                while (child.canReadLine()) {
                    const QByteArray line = child.readLine().trimmed();
                    if (line.startsWith("committed "))
                        committed = line.mid(10).toInt();
                }
                return committed >= 40 || child.state() != QProcess::Running;
            },
            60000));
        QCOMPARE(child.state(), QProcess::Running);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));

        history::HistoryStore store(m_path);
        QSignalSpy problems(&store, &history::HistoryStore::problem);
        QTRY_VERIFY(store.isReady());
        QVERIFY(store.isAvailable());
        QCOMPARE(problems.size(), 0);
        const Peek peek(m_path);
        QCOMPARE(peek.value(u"PRAGMA quick_check"_s).toString(), u"ok"_s);
        // At least as many, not exactly: the child may have committed further pages between the
        // last line read here and the kill.
        QVERIFY(peek.value(u"SELECT count(*) FROM pages"_s).toInt() >= committed);
        // Nobody came to end this run, and opening the file does not make up an end for it.
        QVERIFY(peek.value(u"SELECT outcome FROM runs"_s).isNull());
    }

    // Another program holds the write lock for longer than the busy
    // timeout: the pages given meanwhile wait and are all kept, in order,
    // once it lets go, and the run's totals are those of its pages.
    void pagesWaitOutAnotherProgramsLock()
    {
        history::HistoryStore store(m_path);
        QSignalSpy problems(&store, &history::HistoryStore::problem);
        const int run = store.startRun(runStart(u"example.com"_s));
        store.addPage(run, page(1, proof::Outcome::linked, "nofollow"));
        // Puts the run and its first page in the file before the lock is taken, so that just the
        // later calls have to wait.
        QVERIFY(store.flush(10000));
        const Peek holder(m_path);
        QSqlQuery lock(holder.database());
        QVERIFY(lock.exec(u"BEGIN IMMEDIATE"_s));
        store.addPage(run, page(2, proof::Outcome::named));
        store.addPage(run, page(3, proof::Outcome::notShown));
        store.addPage(run, page(4, proof::Outcome::shown));
        store.endRun(run, {.time = QDateTime::currentDateTimeUtc(), .outcome = u"completed"_s});
        // The flush must run out of time. It waits longer than the busy timeout, so SQLite has
        // given up on the writer at least once and the store has had to keep the page and try
        // again.
        QVERIFY(!store.flush(history::busyTimeoutMs + 1500));
        QVERIFY(lock.exec(u"COMMIT"_s));
        QVERIFY(store.flush(10000));
        QCOMPARE(problems.size(), 0);
        const Peek peek(m_path);
        QCOMPARE(peek.rows(u"SELECT page FROM pages ORDER BY id"_s),
            QList<QVariantList>({{1}, {2}, {3}, {4}}));
        // Each page is counted once, however often its write was tried: four asked for, three
        // shown, and the link of page 1 the one nofollow.
        QCOMPARE(
            peek.rows(u"SELECT requested, shown, named, linked, nofollow, outcome FROM runs"_s),
            QList<QVariantList>({{4, 3, 1, 1, 1, u"completed"_s}}));
    }

    // The program ends while another one still holds the lock: what waits
    // is written once the lock is let go, within the end's bound.
    void theEndWaitsOutAShortLock()
    {
        {
            // Held by pointer so that its end can be brought about, and timed, in the middle of
            // the block.
            auto store = std::make_unique<history::HistoryStore>(m_path);
            const int run = store->startRun(runStart(u"example.com"_s));
            QVERIFY(store->flush(10000));
            // The lock has to be in another process here: reset() blocks this thread until the
            // store has gone, so it could not let go of a lock of its own meanwhile.
            QProcess holder;
            holder.start(QCoreApplication::applicationFilePath(),
                {u"--scenario"_s, u"hold"_s, m_path,
                    QString::number(history::busyTimeoutMs + 2000)});
            QVERIFY(holder.waitForReadyRead(10000));
            QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
            for (int k = 1; k <= 3; ++k)
                store->addPage(run, testing::seedPage(u"example.com"_s, k));
            store->endRun(run, {.time = QDateTime::currentDateTimeUtc(), .outcome = u"closed"_s});
            QElapsedTimer ending;
            ending.start();
            store.reset();
            // The store may wait for the lock, but not without end: the time has to stay within
            // closeDrainMs and three seconds to spare.
            QVERIFY(ending.elapsed() < history::HistoryWriter::closeDrainMs + 3000);
            QVERIFY(holder.waitForFinished(10000));
            QCOMPARE(holder.exitCode(), 0);
        }
        // Both the three pages and the end were queued while the file was locked, and both are
        // there.
        const Peek peek(m_path);
        QCOMPARE(peek.rows(u"SELECT requested, outcome FROM runs"_s),
            QList<QVariantList>({{3, u"closed"_s}}));
    }

    // A sound file that this user may not write, or whose folder they may
    // not write: kept as it is, read for the window and the rests, and told
    // once; the run's calls go on without it.
    void aReadOnlyFileIsReadAsItIs_data()
    {
        QTest::addColumn<bool>("folderReadOnly"); // else: the file itself
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder") << true;
    }

    void aReadOnlyFileIsReadAsItIs()
    {
        QFETCH(bool, folderReadOnly);
        QVERIFY(testing::seedHistory(
            m_path, {{.domain = u"example.com"_s, .start = QDateTime::currentDateTimeUtc()}}));
        const QByteArray before = contents(m_path);
        const QString folder = QFileInfo(m_path).absolutePath();
        // Reading and entering for everybody, without the right to write. It serves as the mode of
        // the read-only folder and as the base of the others.
        const auto all = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner
            | QFile::ExeGroup | QFile::ExeOther;
        const auto writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        // The child may be nobody: it must reach the folder.
        QVERIFY(QFile::setPermissions(m_folder->path(), all | QFile::WriteOwner));
        // Just one of the two is closed to writing in each row of the data: the folder here, or
        // else the file below. So each hindrance is tested by itself.
        QVERIFY(QFile::setPermissions(folder, folderReadOnly ? all : all | writable));
        QVERIFY(QFile::setPermissions(m_path,
            folderReadOnly ? QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | writable
                           : QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // A child process is needed because root could write in spite of these modes, and the
        // change to another user cannot be taken back in the process that runs the remaining
        // tests.
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
            {u"--scenario"_s, u"read-only-file"_s, m_path});
        QVERIFY(child.waitForFinished(60000));
        const QList<QByteArray> said = child.readAllStandardOutput().trimmed().split('\n');
        // Done before the comparisons, since a failing one returns at once and the temporary
        // folder could then not be emptied.
        QFile::setPermissions(folder, all | QFile::WriteOwner);
        QCOMPARE(child.exitCode(), 0);
        // The store still calls itself available: it can read, and it took 52 templates from the
        // file. The run's calls lead to no further problem beyond the one told on opening.
        QCOMPARE(said.value(0), QByteArray("problems 1 available 1 templates 52"));
        QVERIFY2(said.value(1).contains("只能读取"), said.value(1).constData());
        QCOMPARE(QDir(folder).entryList({u"*.broken-*"_s}), QStringList());
        QCOMPARE(contents(m_path), before);
        // The seeded run is the one that is there; the child's was dropped without a trace.
        const Peek peek(m_path);
        QCOMPARE(peek.value(u"SELECT count(*) FROM runs"_s).toInt(), 1);
    }

    void aBrokenFileIsSetAside_data()
    {
        QTest::addColumn<bool>("damagePages"); // else: not a database at all
        QTest::newRow("not a database") << false;
        QTest::newRow("damaged pages") << true;
    }

    void aBrokenFileIsSetAside()
    {
        QFETCH(bool, damagePages);
        QByteArray broken;
        if (damagePages) {
            // Seeded with 200 pages so that the file reaches well beyond its first few blocks; the
            // check on its size makes sure there is something left to damage after the schema.
            QVERIFY(testing::seedHistory(m_path,
                {{.domain = u"example.com"_s,
                    .start = QDateTime::currentDateTimeUtc(),
                    .pages = 200}}));
            broken = contents(m_path);
            QVERIFY(broken.size() > 8 * 4096);
            // Past the first pages (the schema), into the tables and indexes.
            for (qsizetype at = 3 * 4096; at < broken.size(); at += 4096)
                broken.replace(at + 8, 200, QByteArray(200, '\x5a'));
        } else {
            QDir().mkpath(QFileInfo(m_path).absolutePath());
            broken
                = QByteArray("This is not an SQLite file, but it is the user's.\n").repeated(100);
        }
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(broken);
        file.close();
        // Leftovers of the seeding would belong to the earlier content, and SQLite could take
        // pages from the log in place of the damaged ones.
        QFile::remove(m_path + u"-wal"_s);
        QFile::remove(m_path + u"-shm"_s);

        history::HistoryStore store(m_path);
        QSignalSpy problems(&store, &history::HistoryStore::problem);
        QTRY_VERIFY(store.isReady());
        QVERIFY(store.isAvailable());
        QCOMPARE(problems.size(), 1);
        const QStringList aside = QDir(QFileInfo(m_path).absolutePath())
                                      .entryList({u"history.sqlite.broken-*"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The user has to be able to find the old file, so the message names it, and its bytes are
        // compared to show that it was moved and not repaired or cut short.
        QVERIFY(problems.at(0).at(0).toString().contains(aside.at(0)));
        QCOMPARE(contents(QFileInfo(m_path).absolutePath() + u'/' + aside.at(0)), broken);

        // The new file takes the next run.
        const int run = store.startRun(runStart(u"example.com"_s));
        store.addPage(run, page(1, proof::Outcome::linked));
        QVERIFY(store.flush(10000));
        const Peek peek(m_path);
        QCOMPARE(peek.value(u"SELECT count(*) FROM pages"_s).toInt(), 1);
        // Setting the file aside was told once, and writing to its successor adds no second
        // message.
        QCOMPARE(problems.size(), 1);
    }

    void aFolderThatCannotBeWritten()
    {
        const QString folder = QFileInfo(m_path).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        // The child may be nobody: it must reach the folder.
        QFile::setPermissions(m_folder->path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        // No one has the right to write here, not even the owner. As the file does not exist yet,
        // the store would have to make it in this folder.
        QVERIFY(QFile::setPermissions(folder,
            QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                | QFile::ReadGroup | QFile::ExeGroup));
        QProcess child;
        child.start(
            QCoreApplication::applicationFilePath(), {u"--scenario"_s, u"read-only"_s, m_path});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        // Unlike the read-only file, there is nothing to read here, so the store is not available;
        // the run's calls still went through with one problem told.
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("problems 1 available 0"));
        QVERIFY(!QFile::exists(m_path));
        // Lets the temporary folder be removed when its object goes.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    // Owns the folder of the current test. Replacing it in init() deletes the one before, with
    // every file in it.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
};

// The program has two roles. With --scenario and a name it plays the child for one of the tests
// above and returns that scenario's exit code; otherwise it runs the tests. The application object
// comes first in both, as the event loop, the arguments and the program's own path depend on it.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype scenario = arguments.indexOf(u"--scenario"_s);
    if (scenario >= 0 && scenario + 1 < arguments.size())
        return runScenario(arguments.mid(scenario + 1));
    HistoryStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "history_store_test.moc"
