// The program's services without a window: which service a run goes to, and
// which list of query pages is in effect.
#include "history/template_rest.h"
#include "services/domain_names.h"
#include "services/program_services.h"
#include "text/gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnel;
using namespace Qt::StringLiterals;

// Plays the part of the window towards ProgramServices: it asks for a service, claims domains, and
// reports a run's start, its pages and its end, in that order. What comes of it is checked from
// outside, in the signals, the CSV record, the history database and the state of the built-in
// server. Each test works in directories of its own, reached through the XDG variables. The record
// and the history are written in their own time, so tests drain, flush or poll before they read
// them. One data-driven test skips the services and checks how past visits turn into a rest.
class ProgramServicesTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. Replacing the pointers
    // removes the last test's directories, so no list, record or history carries over. The
    // variables have to be in place before a test creates its ProgramServices.
    void init()
    {
        m_config = std::make_unique<QTemporaryDir>();
        m_data = std::make_unique<QTemporaryDir>();
        m_state = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
        // The user's and the system's data directories lie side by side under one temporary
        // directory; a test creates the one it needs by writing a list into it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->filePath(u"home"_s)));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_data->filePath(u"system"_s)));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_state->filePath(u"runtime"_s)));
    }

    // A run in the window holds its domain, however spelled, against a run of
    // another process until it ends; one held elsewhere is not started.
    void aRunHoldsItsDomainUntilItEnds()
    {
        services::ProgramServices services("seo.example.com");
        // Dereferences the result unchecked, so pass only spellings that checkDomain accepts.
        const auto domain
            = [](const QString &typed) { return *services::checkDomain(typed).domain; };
        QVERIFY(services.claimDomain(domain(u"shop.example"_s)));
        // A separate lock on another spelling of the same domain finds it busy, since both come
        // down to one checked domain.
        QCOMPARE(services::DomainLock(domain(u" HTTPS://Shop.Example/"_s)).state(),
            services::DomainLock::State::busy);
        // The end of the run gives the domain back, also when the run was cancelled; without it
        // the lock below could not be held.
        services.recordRunEnd(ui::RunOutcome::cancelled, {});
        {
            // Stands for the other process. It lives until the end of this block, which frees the
            // domain for the last claim.
            const services::DomainLock elsewhere(domain(u"shop.example"_s));
            QCOMPARE(elsewhere.state(), services::DomainLock::State::held);
            QVERIFY(!services.claimDomain(domain(u"shop.example"_s)));
            // A refused claim does not stop the next one: another domain can still be taken while
            // shop.example is held elsewhere.
            QVERIFY(services.claimDomain(domain(u"blog.example"_s)));
            services.recordRunEnd(ui::RunOutcome::completed, {});
        }
        QVERIFY(services.claimDomain(domain(u"shop.example"_s)));
    }

    // With a host given, runs go to that host and the built-in server does not listen at all.
    void remoteHostIsTheBuilds()
    {
        services::ProgramServices services("seo.example.com");
        const ui::BatchService service = services.batchQueryService();
        QCOMPARE(service.problem, ui::ServiceProblem::none);
        QCOMPARE(service.host, ui::Text("seo.example.com"));
        QVERIFY(!services.server().isListening());
    }

    void builtInServiceIsTheLocalServer()
    {
        write(m_data->filePath(u"system/tarnel/query-pages.txt"_s), "https://a.test/{domain}\n");
        services::ProgramServices services("");
        // The port is known only once the server listens, so wait for that before comparing the
        // host.
        QTRY_VERIFY(services.server().isListening());
        const ui::BatchService service = services.batchQueryService();
        QCOMPARE(service.problem, ui::ServiceProblem::none);
        QCOMPARE(service.host, ui::Text("127.0.0.1:") + std::to_string(services.server().port()));
        // The user has no list of their own here, so the one in the system's data directory is in
        // effect.
        QCOMPARE(services.server().queryPages().path,
            m_data->filePath(u"system/tarnel/query-pages.txt"_s));
        QCOMPARE(services.record().path(), m_state->filePath(u"tarnel/runs.csv"_s));
    }

    void usersOwnListReplacesTheShippedOne()
    {
        write(m_data->filePath(u"system/tarnel/query-pages.txt"_s), "https://a.test/{domain}\n");
        services::ProgramServices services("");
        // Asking once puts the shipped list in effect, so that the second request has something to
        // replace.
        QVERIFY(services.batchQueryService().problem == ui::ServiceProblem::none);
        // Taken at the next run, without a restart.
        const QString own = m_config->filePath(u"tarnel/query-pages.txt"_s);
        write(own, "https://b.test/{domain}\nhttps://c.test/{domain}\n");
        QVERIFY(services.batchQueryService().problem == ui::ServiceProblem::none);
        QCOMPARE(services.server().queryPages().path, own);
        // Two templates against the shipped list's one: the content was read anew, not just the
        // path changed.
        QCOMPARE(services.server().queryPages().templates.size(), 2);
    }

    void emptyOrMissingListRefusesTheRun_data()
    {
        QTest::addColumn<QByteArray>("text"); // null: no list anywhere
        // A null array, unlike an empty one, makes the test write no file.
        QTest::newRow("none anywhere") << QByteArray();
        QTest::newRow("only comments") << QByteArray("# nothing\n\n");
        QTest::newRow("only bad lines") << QByteArray("ftp://a.test/{domain}\nhttps://a.test/\n");
        // A single line of more than 10 MiB, the x's alone being 10 * 1024 * 1024 bytes.
        QTest::newRow("a line too long")
            << QByteArray("https://a.test/{domain}?x=" + QByteArray(10 * 1024 * 1024, 'x') + "\n");
        // Each line is good by itself; 12,000 of them at 24 bytes make 288,000 bytes, and it is
        // the size that gets the list refused.
        QTest::newRow("too long a list")
            << QByteArray("https://a.test/{domain}\n").repeated(12'000);
        // Reading /dev/zero never reaches an end, so a reader without a limit would hang here or
        // run out of memory.
        QTest::newRow("no end") << QByteArray("/dev/zero"); // a symlink to it
    }

    void emptyOrMissingListRefusesTheRun()
    {
        QFETCH(QByteArray, text);
        const QString own = m_config->filePath(u"tarnel/query-pages.txt"_s);
        // This text is a marker and not a list: the user's path becomes a link to the device. The
        // directory must exist before the link can be made in it.
        if (text == "/dev/zero") {
            QVERIFY(QDir().mkpath(QFileInfo(own).absolutePath()));
            QVERIFY(QFile::link(u"/dev/zero"_s, own));
        } else if (!text.isNull()) {
            write(own, text);
        }
        services::ProgramServices services("");
        const ui::BatchService service = services.batchQueryService();
        // All rows end in the same problem, whether the list is missing, useless or too large.
        QCOMPARE(service.problem, ui::ServiceProblem::noQueryPages);
        // Where the user may put one, or the one that is of no use.
        QCOMPARE(text::fromGbk(service.detail), QDir::toNativeSeparators(own));
        // Waits until the record's pending lines are written; reading the file earlier could miss
        // the refusal.
        QVERIFY(services.record().drain());
        const QByteArray record = read(m_state->filePath(u"tarnel/runs.csv"_s));
        // The run of commas stands for the columns a refused run leaves empty before its note.
        QVERIFY(record.contains(",failed,,,,,,,,,,,,,,no query pages in " + own.toUtf8()));
        // Even the list with a line over 10 MiB must not be copied into the record at length.
        QVERIFY(record.size() < 64 * 1024);
    }

    void unusableListSaysWhyEachLineWasSkipped()
    {
        write(m_config->filePath(u"tarnel/query-pages.txt"_s),
            "# only bad lines\nftp://a.test/{domain}\nhttps://a.test/\n");
        services::ProgramServices services("");
        QCOMPARE(services.batchQueryService().problem, ui::ServiceProblem::noQueryPages);
        QVERIFY(services.record().drain());
        const QList<QByteArray> lines = read(m_state->filePath(u"tarnel/runs.csv"_s)).split('\n');
        QCOMPARE(lines.size(), 5); // the header, two notes, the refusal, and the last line's end
        QVERIFY(lines.at(1).contains(",note,"));
        QVERIFY(lines.at(1).contains("line 2 skipped (not http or https): ftp://a.test/{domain}"));
        QVERIFY(lines.at(2).contains(",note,"));
        QVERIFY(lines.at(2).contains("line 3 skipped (no {domain}): https://a.test/"));
        QVERIFY(lines.at(3).contains(",failed,"));
    }

    // A run's start, each page result and its end reach the history, and
    // each result goes on to whoever follows the run.
    void aRunReachesTheHistory()
    {
        services::ProgramServices services("seo.example.com");
        QSignalSpy results(&services, &services::ProgramServices::pageResult);
        // The history takes the speed from ttime, here 20, and keeps the domain in lower case
        // although it was typed as Example.com.
        services.recordRunStart(*services::checkDomain(u"Example.com"_s).domain,
            "http://seo.example.com/seo/seo.asp?url=Example.com/&page=52&auto=yes&ttime=20");
        proof::PageResult result;
        result.page = 1;
        result.queryTemplate = "https://a.test/{domain}";
        result.address = "https://a.test/Example.com";
        result.outcome = proof::Outcome::linked;
        result.evidence.linkHref = "http://example.com/";
        services.notePageResult(result);
        // The address asks for 52 pages but one result came in before the end, so the history
        // counts one requested and one linked.
        services.recordRunEnd(ui::RunOutcome::cancelled, "");
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(0).value<proof::PageResult>().address, result.address);
        // Waits up to ten seconds for the history to write, as the query below reads the file
        // through a connection of its own.
        QVERIFY(services.history().flush(10000));
        QCOMPARE(services.history().path(), m_state->filePath(u"tarnel/history.sqlite"_s));

        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"peek"_s);
        database.setDatabaseName(services.history().path());
        QVERIFY(database.open());
        QSqlQuery query(database);
        QVERIFY(
            query.exec(u"SELECT domain, speed, service, outcome, requested, linked FROM runs"_s));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), u"example.com"_s);
        QCOMPARE(query.value(1).toInt(), 20);
        QCOMPARE(query.value(2).toString(), u"seo.example.com"_s);
        QCOMPARE(query.value(3).toString(), u"cancelled"_s);
        QCOMPARE(query.value(4).toInt(), 1);
        QCOMPARE(query.value(5).toInt(), 1);
        // The order matters: finish the query, close the database and drop the handle, since Qt
        // warns that a connection is still in use if removeDatabase finds a handle left.
        query.finish();
        database.close();
        database = {};
        QSqlDatabase::removeDatabase(u"peek"_s);
    }

    // A run's end names its run in the history and the reason most of its
    // pages gave, as the record words it.
    void theEndNamesTheRunAndItsPagesReason()
    {
        services::ProgramServices services("seo.example.com");
        QSignalSpy ended(&services, &services::ProgramServices::runEnded);
        const char address[]
            = "http://seo.example.com/seo/seo.asp?url=shop.example/&page=52&auto=yes&ttime=15";
        QList<qint64> rows;
        // Two runs alike in domain, address and reasons, so that nothing but the history's row can
        // tell them apart.
        for (const int run : {1, 2}) {
            services.recordRunStart(*services::checkDomain(u"shop.example"_s).domain, address);
            int page = 0;
            // Of four pages, one gives no reason, one "framing refused" and two "host not found",
            // so the last wins with 2 pages.
            for (const char *reason : {"", "host not found", "framing refused", "host not found"})
                services.notePageResult({.page = ++page,
                    .address = "https://a.test/shop.example",
                    .outcome = proof::Outcome::notShown,
                    .evidence = {.reason = reason}});
            services.recordRunEnd(ui::RunOutcome::completed, "");
            QCOMPARE(ended.size(), run);
            QCOMPARE(ended.last().at(5).value<proof::MainReason>(),
                (proof::MainReason{.reason = "host not found", .pages = 2}));
            // The history wrote the run under that number.
            const int historyRun = ended.last().at(4).toInt();
            // The signal may come before the history has written the run, so poll until its number
            // leads to a row.
            QTRY_VERIFY(services.history().rowOfRun(historyRun).has_value());
            rows.append(*services.history().rowOfRun(historyRun));
        }
        QVERIFY(rows.at(0) != rows.at(1));
    }

    // What the handlers tell of a run goes on as values, each page with the
    // domain of its run as users read it.
    void refusalsAndPagesGoOnAsValues()
    {
        services::ProgramServices services("seo.example.com");
        QSignalSpy refusals(&services, &services::ProgramServices::startRefused);
        QSignalSpy pages(&services, &services::ProgramServices::runProgress);
        // Reported before any run has started, so a refusal needs no domain.
        services.noteStartRefused(ui::StartRefusal::wrongSpeed);
        services.recordRunStart(*services::checkDomain(u"Shop.Example"_s).domain,
            "http://seo.example.com/seo/seo.asp?url=Shop.Example/&page=52&auto=yes&ttime=15");
        services.notePageShown(1, 52);
        services.notePageShown(2, 52);
        services.recordRunEnd(ui::RunOutcome::cancelled, "");
        QCOMPARE(refusals.size(), 1);
        QCOMPARE(refusals.at(0).at(0).value<ui::StartRefusal>(), ui::StartRefusal::wrongSpeed);
        QCOMPARE(pages.size(), 2);
        // The domain comes from the run's start and not from the call, so recordRunStart has to
        // come before notePageShown.
        QCOMPARE(pages.at(0).at(0).value<services::RunProgress>(),
            (services::RunProgress{.domain = u"shop.example"_s, .page = 1, .count = 52}));
        QCOMPARE(pages.at(1).at(0).value<services::RunProgress>().page, 2);
    }

    // A visit whose outcome is not known counts neither way: it adds nothing
    // toward a rest, breaks no streak of "not shown" around it, and starts
    // no rest of its own: after a wake, only a known visit rests it again.
    void unknownVisitsCountNeitherWay_data()
    {
        QTest::addColumn<QString>("visits"); // newest first: n not shown, u unknown, s shown
        QTest::addColumn<int>("wokenBefore"); // the wake came before this many visits; -1: none
        QTest::addColumn<int>("inARow");
        QTest::addColumn<int>("lastVisit"); // which visit is the last that counts; -1: none
        QTest::addColumn<bool>("resting");
        QTest::newRow("three not shown rest") << u"nnn"_s << -1 << 3 << 0 << true;
        QTest::newRow("an unknown breaks no streak") << u"nunn"_s << -1 << 3 << 0 << true;
        // Visits 0 and 1 are unknown, so the count is 2 and the last visit that counts is number
        // 2, one short of a rest.
        QTest::newRow("unknowns add nothing") << u"uunn"_s << -1 << 2 << 2 << false;
        QTest::newRow("only unknowns") << u"uuuuu"_s << -1 << 0 << -1 << false;
        QTest::newRow("an unknown starts no rest") << u"unnn"_s << -1 << 3 << 1 << true;
        QTest::newRow("a shown page ends the streak") << u"snnn"_s << -1 << 0 << 0 << false;
        // The wake lies between visits 1 and 0. Visit 0 failed after it, and with the streak still
        // at 4 the line rests again at once.
        QTest::newRow("woken, then not shown once") << u"nnnn"_s << 1 << 4 << 0 << true;
        // Here the visit after the wake is unknown, so the last known one, visit 1, is older than
        // the wake and the line stays awake.
        QTest::newRow("woken, then unknown") << u"unnn"_s << 1 << 3 << 1 << false;
    }

    void unknownVisitsCountNeitherWay()
    {
        QFETCH(QString, visits);
        QFETCH(int, wokenBefore);
        QFETCH(int, inARow);
        QFETCH(int, lastVisit);
        QFETCH(bool, resting);
        // Visit i was i + 1 days ago; the wake, half a day before its visit.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto visitTime = [&](int i) { return now.addDays(-(i + 1)); };
        history::TemplateState state{.queryTemplate = u"https://a.test/{domain}"_s};
        // Appends in the order of the string, so recent runs from the newest visit to the oldest.
        for (int i = 0; i < visits.size(); ++i) {
            const QChar kind = visits.at(i);
            state.recent.append({.time = visitTime(i),
                .outcome = kind == u'n' ? proof::Outcome::notShown
                    : kind == u's'      ? proof::Outcome::shown
                                        : proof::Outcome::unknown});
        }
        // For wokenBefore = 1, visit 1 was 2 days ago and the wake 1.5 days ago, before visit 0 of
        // one day ago.
        if (wokenBefore >= 0)
            state.wokenAt = visitTime(wokenBefore).addSecs(12 * 3600);
        const service::LineState line = history::lineStateOf(state);
        QCOMPARE(line.notShownInARow, inARow);
        // Where no visit counts, lastVisit converts to an invalid QDateTime, which equals the
        // default one.
        QCOMPARE(history::dateTimeOf(line.lastVisit),
            lastVisit < 0 ? QDateTime() : visitTime(lastVisit));
        QCOMPARE(proof::isResting(line, *history::momentOf(now)), resting);
    }

private:
    // A file that cannot be opened reads as empty, so the checks on its content fail instead of
    // passing unnoticed.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A failed QVERIFY leaves only this function: the test is marked as failed, but its caller
    // goes on. The file is closed on return, so its text is complete before the services read it.
    static void write(const QString &path, const QByteArray &text)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_state;
};

// Runs with a QCoreApplication, which gives the server, the signals and the polling an event loop
// without needing a display.
QTEST_GUILESS_MAIN(ProgramServicesTest)

#include "program_services_test.moc"
