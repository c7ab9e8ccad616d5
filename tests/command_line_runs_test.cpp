// `tarnel run` seen from outside, as a shell, a script or a timer sees it:
// processes started with no display and no terminal, their exit codes, what
// they print and the record they leave. The program itself answers the
// command line, refuses a domain that another process runs, and is stopped
// by signals mid-run; whole runs, which the program can only do in real
// time, go to command_line_runner, the same run at 10 ms a second with the
// suite's stand-in settings. Query pages and the maker's page are stand-ins
// on a local server, reached through host-resolver rules.
#include "support/local_http_server.h"
#include "support/standin_network.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include <signal.h>

#ifndef TARNEL_PROGRAM
#error "TARNEL_PROGRAM names the program"
#endif
#ifndef TARNEL_RUNNER
#error "TARNEL_RUNNER names the fast command-line runner"
#endif

using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

const QString program = QStringLiteral(TARNEL_PROGRAM);
const QString runner = QStringLiteral(TARNEL_RUNNER);

constexpr int pageCount = 52;
constexpr int wholeRunMs = 120000; // two fast runs, with room for a loaded machine

// 5 of the walk's seconds at 10 ms a second: no two requests to a host come
// closer at the host, the engine's hand-off included (the program keeps
// HostSpacing::handOffMargin more).
constexpr qint64 spacingMs = 50;

const QByteArray queryPages = "# stand-in query pages\n"
                              "http://rank.tarnel.test/rank?d={domain}\n"
                              "http://whois.tarnel.test/whois?d={domain}\n";

struct Ended {
    int exitCode = -1;
    QString out = {};
    QString err = {};
};

QStringList lines(const QString &text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// A process's own anonymous memory (its heap), not the engine's shared pages.
qint64 anonymousKb(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

class CommandLineRunsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        for (const QString &folder : {u"config/tarnel"_s, u"state"_s, u"runtime"_s})
            QVERIFY(QDir().mkpath(m_home.filePath(folder)));
        // As the session gives it: private to the user.
        QFile::setPermissions(
            m_home.filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile list(m_home.filePath(u"config/tarnel/query-pages.txt"_s));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(queryPages);
        list.close();
        m_server.route("/", HttpResponse::titled("maker"));
        // For pages.example, no answer on one site and a link that no
        // crawler follows on the other: every field of a page's evidence.
        m_server.route("/rank", [](const RecordedRequest &request) {
            return request.query.contains("pages.example") ? HttpResponse::dropped()
                                                           : HttpResponse::titled("rank");
        });
        // For counts.example, a page that links to it.
        m_server.route("/whois", [](const RecordedRequest &request) {
            if (request.query.contains("pages.example"))
                return HttpResponse::titled("whois",
                    "<meta name=\"robots\" content=\"noindex\">"
                    "<a href=\"http://pages.example/\" rel=\"nofollow\">it</a>");
            return request.query.contains("counts.example")
                ? HttpResponse::titled("whois", "<a href=\"http://counts.example/\">it</a>")
                : HttpResponse::titled("whois");
        });
    }

    void init()
    {
        QFile::remove(recordPath());
        QFile::remove(m_home.filePath(u"state/tarnel/history.sqlite"_s));
        m_server.clearLog();
    }

    void commandLineErrors_data();
    void commandLineErrors();
    void twoDomainsOneAfterTheOther();
    void jobsOnOneHostKeepItsSpacing();
    void aLoneWalkOnOneHostKeepsItsSpacingAndOrder();
    void aSignalCancelsEveryJob();
    void jobsWalkDomainsAtOnceAndLoseNothing();
    void domainsFileWithJsonSummary();
    void terminalGetsALiveLine();
    void jsonFormsHoldEachPage_data();
    void jsonFormsHoldEachPage();
    void countsAgreeEverywhere_data();
    void countsAgreeEverywhere();
    void signalCancelsTheRunInProgress_data();
    void signalCancelsTheRunInProgress();
    void secondRunOfTheSameDomainIsRefused();
    void domainsThatAreNoListAreRefused();
    void aMillionDomainsKeepTheMemoryBounded();
    void controlBytesAreEscapedInWhatIsEchoed();
    void unreachablePagesLeaveOnlyTheRunsLines();
    void offlineRunsFailAndRestNoLine();
    void hangUpAndQuitCancelTheRunInProgress_data();
    void hangUpAndQuitCancelTheRunInProgress();
    void historyWindowEndsCleanlyOnASignal_data();
    void historyWindowEndsCleanlyOnASignal();

private:
    void writeQueryPages(const QByteArray &pages)
    {
        QFile list(m_home.filePath(u"config/tarnel/query-pages.txt"_s));
        QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(pages);
    }

    // Every request to `host` the stand-in got, whoever asked (a walk's frame,
    // a second look, a robots.txt), came at least the spacing after the one before.
    void verifySpacingOf(const QByteArray &host) const
    {
        QList<qint64> times;
        for (const RecordedRequest &request : m_server.requests()) {
            if (request.header("Host").startsWith(host))
                times.append(request.receivedMs);
        }
        QVERIFY(times.size() > 1);
        for (qsizetype i = 1; i < times.size(); ++i)
            QVERIFY2(times.at(i) - times.at(i - 1) >= spacingMs,
                qPrintable(u"requests %1 and %2 are %3 ms apart"_s.arg(i - 1).arg(i).arg(
                    times.at(i) - times.at(i - 1))));
    }

    QString recordPath() const { return m_home.filePath(u"state/tarnel/runs.csv"_s); }

    // No display, no terminal, and a window system that fails should anything
    // reach for one; the program's own folders are the test's.
    QProcessEnvironment environment() const
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
        environment.insert(u"XDG_STATE_HOME"_s, m_home.filePath(u"state"_s));
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_home.filePath(u"runtime"_s));
        environment.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s,
            QString::fromLatin1(standInHostRulesSwitch(m_server.port())));
        return environment;
    }

    std::unique_ptr<QProcess> start(const QString &executable, const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->start(executable, arguments);
        return process;
    }

    // Waits, serving the stand-ins meanwhile.
    static Ended waitForEnd(QProcess &process, int timeoutMs = wholeRunMs)
    {
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
            process.kill();
            process.waitForFinished();
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
    }

    // Starts a fast run, stops it with SIGTERM at its first query page, and
    // gives its end and the most anonymous memory it was seen to hold.
    std::pair<Ended, qint64> stoppedAtTheFirstPage(
        const QStringList &arguments, const QString &domain)
    {
        const auto process = start(runner, arguments);
        qint64 mostKb = 0;
        const auto watch = [&] {
            mostKb = std::max(mostKb, anonymousKb(process->processId()));
            return process->state() == QProcess::NotRunning;
        };
        // A run that never reached its page, or never ended, shows in the exit code.
        if (QTest::qWaitFor([&] { return watch() || queryPagesOf(domain) >= 1; }, 60000))
            ::kill(pid_t(process->processId()), SIGTERM);
        [[maybe_unused]] const bool ended = QTest::qWaitFor(watch, 60000);
        return {waitForEnd(*process, 1000), mostKb};
    }

    Ended run(const QString &executable, const QStringList &arguments)
    {
        const auto process = start(executable, arguments);
        return waitForEnd(*process);
    }

    // The record's lines as (event, domain, page) of each, header left out.
    QList<QStringList> record() const
    {
        QFile file(recordPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QStringList> entries;
        for (const QString &line : lines(QString::fromUtf8(file.readAll())).mid(1)) {
            const QStringList fields = line.split(u',');
            entries.append(fields.mid(1, 3));
        }
        return entries;
    }
    QStringList eventsOf(const QString &domain) const
    {
        QStringList events;
        for (const QStringList &entry : record()) {
            if (entry.value(1) == domain && entry.value(0) != u"query page"_s)
                events.append(entry.value(0));
        }
        return events;
    }
    int queryPagesOf(const QString &domain) const
    {
        int count = 0;
        for (const QStringList &entry : record())
            count += entry.value(0) == u"query page"_s && entry.value(1) == domain;
        return count;
    }
    // The history's runs, oldest first: "<domain> <outcome>".
    QStringList historyRuns() const
    {
        QStringList runs;
        {
            auto database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"history"_s);
            database.setDatabaseName(m_home.filePath(u"state/tarnel/history.sqlite"_s));
            database.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
            if (database.open()) {
                QSqlQuery query(u"SELECT domain, outcome FROM runs ORDER BY id"_s, database);
                while (query.next())
                    runs.append(query.value(0).toString() + u' ' + query.value(1).toString());
            }
        }
        QSqlDatabase::removeDatabase(u"history"_s);
        return runs;
    }
    // The history's pages of the domain's one run, by page, in the JSON's form.
    QList<QJsonObject> historyPages(const QString &domain) const
    {
        QList<QJsonObject> pages;
        {
            auto database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"pages"_s);
            database.setDatabaseName(m_home.filePath(u"state/tarnel/history.sqlite"_s));
            database.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
            if (database.open()) {
                QSqlQuery query(database);
                query.prepare(u"SELECT p.page, p.address, p.outcome, p.link_href, p.link_rel,"
                              " p.robots, p.reason, p.indexable, p.index_reason FROM pages p"
                              " JOIN runs r ON r.id = p.run_id"
                              " WHERE r.domain = ? ORDER BY p.page"_s);
                query.addBindValue(domain);
                query.exec();
                const auto text = [&query](int column) {
                    return query.isNull(column) ? QJsonValue(QJsonValue::Null)
                                                : QJsonValue(query.value(column).toString());
                };
                while (query.next()) {
                    pages.append({{u"page"_s, query.value(0).toInt()}, {u"address"_s, text(1)},
                        {u"outcome"_s, text(2)}, {u"link"_s, text(3)}, {u"rel"_s, text(4)},
                        {u"robots"_s, text(5)}, {u"reason"_s, text(6)}, {u"indexable"_s, text(7)},
                        {u"indexableReason"_s, text(8)}});
                }
            }
        }
        QSqlDatabase::removeDatabase(u"pages"_s);
        return pages;
    }
    // The history's pages of the domain's runs.
    int historyPagesOf(const QString &domain) const
    {
        int count = -1;
        {
            auto database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"history"_s);
            database.setDatabaseName(m_home.filePath(u"state/tarnel/history.sqlite"_s));
            database.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
            if (database.open()) {
                QSqlQuery query(database);
                query.prepare(u"SELECT count(*) FROM pages JOIN runs ON runs.id = pages.run_id"
                              " WHERE runs.domain = ?"_s);
                query.addBindValue(domain);
                if (query.exec() && query.next())
                    count = query.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(u"history"_s);
        return count;
    }
    qsizetype queryRequestsFor(const QString &domain) const
    {
        qsizetype count = 0;
        for (const RecordedRequest &request : m_server.requests())
            count += request.fromEngine() && request.path != "/"
                && request.query == "d=" + domain.toUtf8();
        return count;
    }

    QTemporaryDir m_home;
    LocalHttpServer m_server;
};

void CommandLineRunsTest::commandLineErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error"); // a pattern stderr must contain

    const QString commentsOnly = m_home.filePath(u"comments-only.txt"_s);
    QFile file(commentsOnly);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# nothing to run yet\n\n   \n");
    file.close();

    QTest::newRow("no domain") << QStringList{
        u"run"_s} << 2 << u"^tarnel run: no domain to run\\. \\(see tarnel run --help\\)\\n$"_s;
    QTest::newRow("unknown option") << QStringList{u"run"_s, u"--fast"_s, u"shop.example"_s} << 2
                                    << u"^tarnel run: Unknown option 'fast'\\."_s;
    QTest::newRow("unreadable domains file")
        << QStringList{u"run"_s, u"--domains"_s, m_home.filePath(u"none.txt"_s)} << 2
        << u"^tarnel run: cannot read the domains file '.*none\\.txt'"_s;
    QTest::newRow("domains file without a domain") << QStringList{u"run"_s, u"--domains"_s,
        commentsOnly} << 2 << u"^tarnel run: no domain in '.*comments-only\\.txt'"_s;
    // The window's own check and message, in the terminal's UTF-8.
    QTest::newRow("speed too fast") << QStringList{u"run"_s, u"--speed"_s, u"14"_s,
        u"shop.example"_s} << 2 << u"tarnel run: 速度错误。\\n"_s;
    QTest::newRow("no speed") << QStringList{u"run"_s, u"--speed="_s, u"shop.example"_s} << 2
                              << u"tarnel run: 请输入速度。\\n"_s;
    QTest::newRow("both JSON forms")
        << QStringList{u"run"_s, u"--json"_s, u"--json-lines"_s, u"shop.example"_s} << 2
        << u"^tarnel run: --json and --json-lines cannot be used together\\."_s;
}

void CommandLineRunsTest::commandLineErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);

    const Ended ended = run(program, arguments);
    QCOMPARE(ended.exitCode, exitCode);
    QVERIFY2(QRegularExpression(error).match(ended.err).hasMatch(), qPrintable(ended.err));
    QCOMPARE(ended.out, QString());
    QVERIFY2(record().isEmpty(), "a refused command line starts no run");
}

void CommandLineRunsTest::twoDomainsOneAfterTheOther()
{
    const Ended ended = run(runner, {u"run"_s, u"shop.example"_s, u"blog.example"_s});
    QCOMPARE(ended.exitCode, 0);

    // Each a whole run of its own, the second after the first, as the window does them.
    const QStringList shop = {u"start"_s, u"completed"_s, u"summary"_s};
    QCOMPARE(eventsOf(u"shop.example"_s), shop);
    QCOMPARE(eventsOf(u"blog.example"_s), shop);
    // Every page, give or take the last one or two a loaded machine may send
    // after the count ended at 10 ms a second (the walk's timing is the
    // built-in service's own, tested there).
    for (const QString &domain : {u"shop.example"_s, u"blog.example"_s}) {
        QVERIFY2(queryPagesOf(domain) >= pageCount - 2 && queryPagesOf(domain) <= pageCount,
            qPrintable(domain));
        QVERIFY(queryRequestsFor(domain) >= pageCount - 2 && queryRequestsFor(domain) <= pageCount);
    }
    QStringList order;
    for (const QStringList &entry : record()) {
        if (entry.value(0) != u"query page"_s)
            order.append(entry.value(0) + u' ' + entry.value(1));
    }
    QCOMPARE(order,
        (QStringList{u"start shop.example"_s, u"completed shop.example"_s,
            u"summary shop.example"_s, u"start blog.example"_s, u"completed blog.example"_s,
            u"summary blog.example"_s}));
    QCOMPARE(
        historyRuns(), (QStringList{u"shop.example completed"_s, u"blog.example completed"_s}));
    // The maker's page after each completed run.
    QCOMPARE(m_server.countFor("/"), 2);

    // Not a terminal: a plain line a page, the count until the first page's
    // result, then each result as it comes, once; then the end.
    const QStringList progress = lines(ended.err);
    const QStringList results
        = progress.filter(QRegularExpression(u"^shop\\.example page \\d+/52: "_s));
    QVERIFY2(results.size() >= pageCount / 2, qPrintable(ended.err));
    for (int page = 1; page <= pageCount; ++page) {
        const QString counted = u"shop.example %1/52"_s.arg(page);
        const qsizetype result
            = progress.filter(QRegularExpression(u"^shop\\.example page %1/52: "_s.arg(page)))
                  .size();
        QVERIFY2(result <= 1 && progress.count(counted) <= 1, qPrintable(ended.err));
    }
    // 51 periods of 150 ms: the time the runner's short second makes of 15 s.
    QVERIFY2(
        progress.contains(u"shop.example: started, 52 pages, about 0:08"_s), qPrintable(ended.err));
    // At the pages requested, those of the record.
    QVERIFY2(
        progress.filter(QRegularExpression(u"^blog\\.example: completed at %1/52 after "_s.arg(
                            queryPagesOf(u"blog.example"_s))))
                .size()
            == 1,
        qPrintable(ended.err));

    // The summary, a line a domain, on standard output.
    const QStringList summary = lines(ended.out);
    QCOMPARE(summary.size(), 2);
    // With what the pages came to, those that had their result before the end.
    QVERIFY2(QRegularExpression(
                 u"^shop\\.example +completed +%1/52 +\\d+:\\d\\d  linked \\d+, "
                 u"named \\d+, shown \\d+, not shown \\d+, blocked \\d+, unknown \\d+$"_s.arg(
                     queryPagesOf(u"shop.example"_s)))
                 .match(summary.at(0))
                 .hasMatch(),
        qPrintable(ended.out));
    QVERIFY2(QRegularExpression(
                 u"^blog\\.example +completed +%1/52 "_s.arg(queryPagesOf(u"blog.example"_s)))
                 .match(summary.at(1))
                 .hasMatch(),
        qPrintable(ended.out));
}

void CommandLineRunsTest::domainsFileWithJsonSummary()
{
    // Comments, blanks, a Windows line end, and a line that is no domain: the
    // service cannot take it, and the run says so and goes on with the rest.
    const QString path = m_home.filePath(u"domains.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# my sites\n"
               "\n"
               "   shop.example   # the shop\r\n"
               "http://\n"
               "  \n"
               "blog.example\n");
    file.close();

    const Ended ended = run(runner, {u"run"_s, u"--json"_s, u"--domains"_s, path});
    QCOMPARE(ended.exitCode, 1);

    QJsonParseError error;
    const QJsonObject summary = QJsonDocument::fromJson(ended.out.toUtf8(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(ended.out));
    QCOMPARE(summary.value(u"exitCode"_s).toInt(), 1);
    QCOMPARE(summary.value(u"speed"_s).toDouble(), 15.0);
    const QJsonArray domains = summary.value(u"domains"_s).toArray();
    QCOMPARE(domains.size(), 3);
    const QJsonObject shop = domains.at(0).toObject();
    const QJsonObject bad = domains.at(1).toObject();
    const QJsonObject blog = domains.at(2).toObject();
    QCOMPARE(shop.value(u"domain"_s).toString(), u"shop.example"_s);
    QCOMPARE(shop.value(u"outcome"_s).toString(), u"completed"_s);
    QCOMPARE(shop.value(u"pages"_s).toInt(), queryPagesOf(u"shop.example"_s));
    QVERIFY(shop.value(u"seconds"_s).toDouble() > 0);
    QVERIFY(shop.value(u"outcomes"_s).isObject());
    QCOMPARE(bad.value(u"domain"_s).toString(), u"http://"_s);
    const QString badOutcome = bad.value(u"outcome"_s).toString();
    QVERIFY2(badOutcome == u"failed"_s || badOutcome == u"refused"_s, qPrintable(badOutcome));
    QVERIFY(!bad.value(u"reason"_s).toString().isEmpty());
    QCOMPARE(blog.value(u"domain"_s).toString(), u"blog.example"_s);
    QCOMPARE(blog.value(u"outcome"_s).toString(), u"completed"_s);
    QVERIFY(queryPagesOf(u"blog.example"_s) >= pageCount - 2);

    // The human lines stay on standard error, the summary's among them.
    QVERIFY2(QRegularExpression(
                 u"(^|\\n)shop\\.example +completed +%1/52 "_s.arg(queryPagesOf(u"shop.example"_s)))
                 .match(ended.err)
                 .hasMatch(),
        qPrintable(ended.err));
    QVERIFY2(ended.err.contains(bad.value(u"reason"_s).toString()), qPrintable(ended.err));
}

void CommandLineRunsTest::terminalGetsALiveLine()
{
    // script(1) gives the run a terminal of its own and copies what it drew.
    const Ended ended = run(u"script"_s,
        {u"--quiet"_s, u"--return"_s, u"--command"_s, runner + u" run shop.example"_s,
            u"/dev/null"_s});
    QCOMPARE(ended.exitCode, 0);
    // The line is redrawn in place, the bar filling up, with the pages'
    // outcomes once they come, until the run's end replaces it.
    const QStringList drawn = ended.out.split(u"\r\x1b[K"_s);
    const QRegularExpression live(u"^shop\\.example \\[#*-*\\] (\\d+)/52 "
                                  u"(shown \\d+ named \\d+ linked \\d+ not shown \\d+ )?"
                                  u"\\d+:\\d\\d left$"_s);
    QList<int> pages;
    for (const QString &line : drawn) {
        if (const auto match = live.match(line); match.hasMatch())
            pages.append(match.captured(1).toInt());
    }
    QVERIFY2(pages.size() >= 10, qPrintable(ended.out));
    QVERIFY(std::is_sorted(pages.begin(), pages.end()));
    QCOMPARE(pages.constFirst(), 1);
    QVERIFY(ended.out.contains(
        u"\r\x1b[Kshop.example: completed at %1/52 after "_s.arg(queryPagesOf(u"shop.example"_s))));
    QVERIFY(!ended.out.contains(u"shop.example 2/52"_s)); // no plain lines on a terminal
}

void CommandLineRunsTest::jsonFormsHoldEachPage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("terminal"); // run in a terminal of its own, through script(1)
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("json, a fractional speed") << QStringList{u"--json"_s, u"--speed"_s, u"15.5"_s,
        u"pages.example"_s} << false << 15.5 << 0;
    QTest::newRow("json lines, and a domain refused")
        << QStringList{u"--json-lines"_s, u"pages.example"_s, u"http://"_s} << false << 15.0 << 1;
    QTest::newRow("json lines on a terminal")
        << QStringList{u"--json-lines"_s, u"pages.example"_s} << true << 15.0 << 0;
}

// Both forms give each page of a run as the history holds it, every figure a
// number; the lines come as the run goes, each a whole object.
void CommandLineRunsTest::jsonFormsHoldEachPage()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, terminal);
    QFETCH(double, speed);
    QFETCH(int, exitCode);

    const Ended ended = terminal ? run(u"script"_s,
                            {u"--quiet"_s, u"--return"_s, u"--command"_s,
                                runner + u" run "_s + arguments.join(u' '), u"/dev/null"_s})
                                 : run(runner, QStringList{u"run"_s} + arguments);
    QCOMPARE(ended.exitCode, exitCode);
    const QList<QJsonObject> history = historyPages(u"pages.example"_s);
    QVERIFY2(history.size() >= pageCount - 2, qPrintable(ended.err));
    // Each kind of evidence came, and its absence.
    const auto has = [&history](const QString &key, bool null) {
        return std::any_of(history.begin(), history.end(),
            [&](const QJsonObject &page) { return page.value(key).isNull() == null; });
    };
    for (const QString &key : {u"link"_s, u"rel"_s, u"robots"_s, u"reason"_s})
        QVERIFY2(has(key, true) && has(key, false), qPrintable(key));

    QList<QJsonObject> pages;
    QJsonObject domain;
    QJsonObject summary;
    if (arguments.contains(u"--json"_s)) {
        QJsonParseError error;
        summary = QJsonDocument::fromJson(ended.out.toUtf8(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(ended.out));
        domain = summary.value(u"domains"_s).toArray().at(0).toObject();
        for (const QJsonValue page : domain.value(u"queryPages"_s).toArray())
            pages.append(page.toObject());
        domain.remove(u"queryPages"_s);
    } else {
        // A terminal's line ends come as \r\n; nothing else reaches it.
        const QStringList stream = lines(QString(ended.out).remove(u'\r'));
        QVERIFY2(!stream.isEmpty(), qPrintable(ended.err));
        qsizetype domainAt = -1;
        for (qsizetype index = 0; index < stream.size(); ++index) {
            QJsonParseError error;
            const QJsonObject line
                = QJsonDocument::fromJson(stream.at(index).toUtf8(), &error).object();
            QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(stream.at(index)));
            const QString type = line.value(u"type"_s).toString();
            if (type == u"page"_s) {
                QCOMPARE(line.value(u"domain"_s).toString(), u"pages.example"_s);
                QCOMPARE(domainAt, -1); // every page before its domain's end
                QJsonObject page = line;
                page.remove(u"type"_s);
                page.remove(u"domain"_s);
                pages.append(page);
            } else if (type == u"domain"_s && domainAt < 0) {
                domainAt = index;
                domain = line;
                domain.remove(u"type"_s);
            } else if (type == u"domain"_s) {
                QCOMPARE(line.value(u"domain"_s).toString(), u"http://"_s);
            } else {
                QCOMPARE(type, u"summary"_s);
                QCOMPARE(index, stream.size() - 1);
                summary = line;
            }
        }
        QVERIFY(!summary.isEmpty());
        const QJsonObject ends = summary.value(u"domainOutcomes"_s).toObject();
        QCOMPARE(ends.value(u"completed"_s).toDouble(), 1.0);
        for (const QJsonValue count : ends)
            QVERIFY(count.isDouble());
        // No progress lines: standard error is for errors.
        QVERIFY2(!ended.err.contains(u"pages.example"_s), qPrintable(ended.err));
        std::stable_sort(pages.begin(), pages.end(), [](const auto &one, const auto &other) {
            return one.value(u"page"_s).toInt() < other.value(u"page"_s).toInt();
        });
    }

    QCOMPARE(pages, history);
    for (const QJsonObject &page : pages)
        QVERIFY(page.value(u"page"_s).isDouble());
    QVERIFY(summary.value(u"speed"_s).isDouble());
    QCOMPARE(summary.value(u"speed"_s).toDouble(), speed);
    QVERIFY(summary.value(u"exitCode"_s).isDouble());
    QCOMPARE(summary.value(u"exitCode"_s).toInt(), exitCode);
    QCOMPARE(domain.value(u"domain"_s).toString(), u"pages.example"_s);
    QCOMPARE(domain.value(u"outcome"_s).toString(), u"completed"_s);
    for (const QString &key : {u"pages"_s, u"seconds"_s, u"pageResults"_s, u"nofollow"_s})
        QVERIFY2(domain.value(key).isDouble(), qPrintable(key));
    QCOMPARE(domain.value(u"pageResults"_s).toInt(), history.size());
    QVERIFY(domain.value(u"nofollow"_s).toInt() > 0);
    for (const QJsonValue count : domain.value(u"outcomes"_s).toObject())
        QVERIFY(count.isDouble());
}

void CommandLineRunsTest::countsAgreeEverywhere_data()
{
    // A link export imported before the run, listing the linking page's
    // address as the walk sends it (or none): the ladder's seen rung.
    QTest::addColumn<QByteArray>("linkExport");
    QTest::newRow("nothing imported") << QByteArray();
    QTest::newRow("an export lists the linking page")
        << QByteArray("Linking page,Last crawled\n"
                      "http://whois.tarnel.test/whois?d=counts.example,2024-03-01\n"
                      "http://rank.tarnel.test/rank?d=another.example,2024-03-01\n");
}

// One run, stopped mid-walk, told four ways: the end line and the summary on
// standard error, the JSON, the record's summary line and the history's run.
// They count the same pages; "shown" is every page shown, linked ones too.
void CommandLineRunsTest::countsAgreeEverywhere()
{
    QFETCH(QByteArray, linkExport);
    if (!linkExport.isEmpty()) {
        QTemporaryDir folder;
        QFile file(folder.filePath(u"latest-links.csv"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(linkExport);
        file.close();
        const Ended imported = run(program, {u"import-links"_s, file.fileName()});
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
    }
    const auto process = start(runner, {u"run"_s, u"--json"_s, u"counts.example"_s});
    if (QTest::qWaitFor([&] { return queryPagesOf(u"counts.example"_s) >= 4; }, 60000))
        ::kill(pid_t(process->processId()), SIGTERM);
    const Ended ended = waitForEnd(*process);
    QCOMPARE(ended.exitCode, 143);

    // requested, shown, named, linked, nofollow, not shown, blocked, unknown, followed,
    // indexable, seen
    QList<int> recorded;
    QFile file(recordPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QRegularExpression summaryLine(
        u"summary,counts\\.example,.*\"requested (\\d+), shown (\\d+), named (\\d+), linked "
        u"(\\d+), nofollow (\\d+), not shown (\\d+), blocked (\\d+), unknown (\\d+), "
        u"followed (\\d+), indexable (\\d+), seen (\\d+)\""_s);
    const auto match = summaryLine.match(QString::fromUtf8(file.readAll()));
    QVERIFY(match.hasMatch());
    for (int field = 1; field <= 11; ++field)
        recorded.append(match.captured(field).toInt());
    const int requested = recorded.at(0);
    QCOMPARE(requested, queryPagesOf(u"counts.example"_s));
    QVERIFY2(requested >= 4 && requested < pageCount, qPrintable(ended.err));
    // Both kinds of page came, and the linked ones count as shown.
    QVERIFY(recorded.at(3) > 0 && recorded.at(1) > recorded.at(3));

    const QString expected = u"cancelled at %1/52 after \\d+:\\d\\d; linked %4, named %3, shown "
                             u"%2, not shown %6, blocked %7, unknown %8$"_s.arg(requested)
                                 .arg(recorded.at(1))
                                 .arg(recorded.at(2))
                                 .arg(recorded.at(3))
                                 .arg(recorded.at(5))
                                 .arg(recorded.at(6))
                                 .arg(recorded.at(7));
    QVERIFY2(QRegularExpression(
                 u"(^|\\n)counts\\.example: "_s + expected, QRegularExpression::MultilineOption)
                 .match(ended.err)
                 .hasMatch(),
        qPrintable(ended.err));
    QVERIFY2(QRegularExpression(
                 u"(^|\\n)counts\\.example +cancelled +%1/52 +\\d+:\\d\\d  linked %4, "
                 u"named %3, shown %2, not shown %5, blocked %6, unknown %7$"_s.arg(requested)
                     .arg(recorded.at(1))
                     .arg(recorded.at(2))
                     .arg(recorded.at(3))
                     .arg(recorded.at(5))
                     .arg(recorded.at(6))
                     .arg(recorded.at(7)),
                 QRegularExpression::MultilineOption)
                 .match(ended.err)
                 .hasMatch(),
        qPrintable(ended.err));

    const QJsonObject domain = QJsonDocument::fromJson(ended.out.toUtf8())
                                   .object()
                                   .value(u"domains"_s)
                                   .toArray()
                                   .at(0)
                                   .toObject();
    const QJsonObject outcomes = domain.value(u"outcomes"_s).toObject();
    QCOMPARE(domain.value(u"pages"_s).toInt(), requested);
    QCOMPARE(domain.value(u"pageResults"_s).toInt(), requested);
    QCOMPARE((QList<int>{outcomes.value(u"shown"_s).toInt(), outcomes.value(u"named"_s).toInt(),
                 outcomes.value(u"linked"_s).toInt(), domain.value(u"nofollow"_s).toInt(),
                 outcomes.value(u"not shown"_s).toInt(), outcomes.value(u"blocked"_s).toInt(),
                 outcomes.value(u"unknown"_s).toInt(), domain.value(u"followed"_s).toInt(),
                 domain.value(u"indexable"_s).toInt(), domain.value(u"seen"_s).toInt()}),
        recorded.mid(1));
    // The ladder's rungs, each among the pages of the one below; every
    // linked page of the walk is the whois page the export lists.
    QCOMPARE(recorded.at(8), recorded.at(3) - recorded.at(4));
    QVERIFY(recorded.at(9) <= recorded.at(8));
    QCOMPARE(recorded.at(10), linkExport.isEmpty() ? 0 : recorded.at(3));

    QList<int> history;
    {
        auto database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"counts"_s);
        database.setDatabaseName(m_home.filePath(u"state/tarnel/history.sqlite"_s));
        database.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        QVERIFY(database.open());
        QSqlQuery query(
            u"SELECT requested, shown, named, linked, nofollow FROM runs ORDER BY id"_s, database);
        QVERIFY(query.next());
        for (int column = 0; column < 5; ++column)
            history.append(query.value(column).toInt());
    }
    QSqlDatabase::removeDatabase(u"counts"_s);
    QCOMPARE(history, recorded.mid(0, 5));
}

void CommandLineRunsTest::signalCancelsTheRunInProgress_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("SIGINT") << int(SIGINT) << 130;
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
}

void CommandLineRunsTest::signalCancelsTheRunInProgress()
{
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);

    // The real program, in real time: the walk's first page comes at once.
    const auto process = start(program, {u"run"_s, u"shop.example"_s, u"blog.example"_s});
    QTRY_VERIFY_WITH_TIMEOUT(queryPagesOf(u"shop.example"_s) >= 1, 60000);
    ::kill(pid_t(process->processId()), signalNumber);
    const Ended ended = waitForEnd(*process, 30000);
    QCOMPARE(ended.exitCode, exitCode);

    // Cancelled as 取消 cancels, and nothing after it started.
    QCOMPARE(eventsOf(u"shop.example"_s), (QStringList{u"start"_s, u"cancelled"_s, u"summary"_s}));
    QCOMPARE(eventsOf(u"blog.example"_s), QStringList());
    QCOMPARE(historyRuns(), QStringList{u"shop.example cancelled"_s});
    const QStringList summary = lines(ended.out);
    QCOMPARE(summary.size(), 2);
    // At 1/52, unless a loaded machine took a whole period to reach the first page.
    QVERIFY2(QRegularExpression(u"^shop\\.example +cancelled +[12]/52 "_s)
                 .match(summary.at(0))
                 .hasMatch(),
        qPrintable(ended.out));
    QVERIFY2(
        QRegularExpression(u"^blog\\.example +not run +0/52$"_s).match(summary.at(1)).hasMatch(),
        qPrintable(ended.out));
}

void CommandLineRunsTest::secondRunOfTheSameDomainIsRefused()
{
    const auto first = start(program, {u"run"_s, u"shop.example"_s});
    QTRY_VERIFY_WITH_TIMEOUT(queryPagesOf(u"shop.example"_s) >= 1, 60000);

    // The same host however it is written; the other domain still runs.
    const auto second = start(program, {u"run"_s, u"HTTP://Shop.Example/"_s, u"blog.example"_s});
    QTRY_VERIFY_WITH_TIMEOUT(queryPagesOf(u"blog.example"_s) >= 1, 60000);
    ::kill(pid_t(second->processId()), SIGTERM);
    const Ended refused = waitForEnd(*second, 30000);
    QCOMPARE(refused.exitCode, 143);
    const QString holder = u"(process %1)"_s.arg(first->processId());
    QVERIFY2(refused.err.contains(
                 u"HTTP://Shop.Example/: refused: another run of this domain is in progress "_s
                 + holder),
        qPrintable(refused.err));
    QCOMPARE(eventsOf(u"HTTP://Shop.Example/"_s), QStringList());
    QVERIFY(first->state() == QProcess::Running);

    // Once the first has ended, the domain is free again.
    ::kill(pid_t(first->processId()), SIGTERM);
    QCOMPARE(waitForEnd(*first, 30000).exitCode, 143);
    const auto third = start(program, {u"run"_s, u"shop.example"_s});
    QTRY_VERIFY_WITH_TIMEOUT(eventsOf(u"shop.example"_s).count(u"start"_s) == 2, 60000);
    ::kill(pid_t(third->processId()), SIGINT);
    QCOMPARE(waitForEnd(*third, 30000).exitCode, 130);
}

void CommandLineRunsTest::domainsThatAreNoListAreRefused()
{
    // Endless and no text: refused at its first bytes, not read into memory.
    const Ended zero = run(program, {u"run"_s, u"--domains"_s, u"/dev/zero"_s});
    QCOMPARE(zero.exitCode, 2);
    QCOMPARE(zero.err,
        u"tarnel run: the domains file '/dev/zero' is not text (a NUL byte on line 1). (see "
        "tarnel run --help)\n"_s);
    QCOMPARE(zero.out, QString());

    // Standard input is held to the same bounds.
    const auto process = start(program, {u"run"_s, u"--domains"_s, u"-"_s});
    process->write("shop.example\n" + QByteArray(5000, 'a') + '\n');
    process->closeWriteChannel();
    const Ended piped = waitForEnd(*process, 30000);
    QCOMPARE(piped.exitCode, 2);
    QCOMPARE(piped.err,
        u"tarnel run: standard input has a line longer than 4096 bytes (line 2). (see tarnel "
        "run --help)\n"_s);
    QVERIFY(record().isEmpty());
}

void CommandLineRunsTest::aMillionDomainsKeepTheMemoryBounded()
{
    constexpr int domains = 1'000'000;
    const auto name = [](int n) { return u"d%1.example"_s.arg(n, 6, 10, QChar(u'0')); };
    const QString path = m_home.filePath(u"million.txt"_s);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray contents;
        for (int n = 0; n < domains; ++n)
            contents += name(n).toLatin1() + '\n';
        file.write(contents);
    }
    const auto [one, oneKb] = stoppedAtTheFirstPage({u"run"_s, name(0)}, name(0));
    QCOMPARE(one.exitCode, 143);
    init();
    const auto [million, millionKb]
        = stoppedAtTheFirstPage({u"run"_s, u"--domains"_s, path}, name(0));
    QFile::remove(path);
    QCOMPARE(million.exitCode, 143);

    // Every domain in the summary, in order, the first cancelled, the rest not run.
    QCOMPARE(million.out.count(u'\n'), domains);
    qsizetype from = 0;
    for (int n = 0; n < domains; ++n) {
        const qsizetype end = million.out.indexOf(u'\n', from);
        const QStringView line = QStringView(million.out).sliced(from, end - from);
        from = end + 1;
        if (!line.startsWith(name(n)) || (n > 0 && !line.endsWith(u"not run     0/52"_s)))
            QFAIL(qPrintable(u"line %1: "_s.arg(n + 1) + line.toString()));
    }
    QVERIFY2(QRegularExpression(u"^d000000\\.example +cancelled "_s).match(million.out).hasMatch(),
        qPrintable(million.out.left(200)));
    // The list costs its 16 MB of bytes, and the summary is written a line at
    // a time: not a string and an entry a domain, nor a summary held whole.
    QVERIFY2(millionKb - oneKb < 48 * 1024,
        qPrintable(u"%1 kB with a million domains, %2 kB with one"_s.arg(millionKb).arg(oneKb)));
}

void CommandLineRunsTest::unreachablePagesLeaveOnlyTheRunsLines()
{
    // A query page on a port nobody listens on: the engine puts its error
    // page in each frame, and that page writes to the console.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString page = u"http://127.0.0.1:%1/rank?d="_s.arg(closed.serverPort());
    closed.close();
    QTemporaryDir config;
    QVERIFY(QDir().mkpath(config.filePath(u"tarnel"_s)));
    QFile list(config.filePath(u"tarnel/query-pages.txt"_s));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write((page + u"{domain}\n"_s).toUtf8());
    list.close();

    QProcess process;
    QProcessEnvironment environment = this->environment();
    environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
    process.setProcessEnvironment(environment);
    process.start(runner, {u"run"_s, u"shop.example"_s});
    const Ended ended = waitForEnd(process);

    // Its only page never answered: the run reached nothing, and failed.
    QCOMPARE(ended.exitCode, 1);
    QVERIFY2(ended.err.contains(u"shop.example page 1/52: unknown "_s + page + u"shop.example\n"_s),
        qPrintable(ended.err));
    // Nothing of the engine's: not its console, its sandbox or its graphics.
    for (const QString &line : lines(ended.err))
        QVERIFY2(line.startsWith(u"shop.example "_s) || line.startsWith(u"shop.example:"_s),
            qPrintable(ended.err));
}

void CommandLineRunsTest::offlineRunsFailAndRestNoLine()
{
    // Offline as the host rules make it: no list host is found, and no name
    // is looked up. Seven runs, each of which would rest every line.
    QTemporaryDir config;
    QVERIFY(QDir().mkpath(config.filePath(u"tarnel"_s)));
    QFile list(config.filePath(u"tarnel/query-pages.txt"_s));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("http://one.invalid/{domain}\nhttp://two.invalid/{domain}\n"
               "http://three.invalid/{domain}\n");
    list.close();
    QStringList arguments{u"run"_s};
    for (int run = 1; run <= 7; ++run)
        arguments.append(u"offline%1.example"_s.arg(run));

    QProcess process;
    QProcessEnvironment environment = this->environment();
    environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
    process.setProcessEnvironment(environment);
    process.start(runner, arguments);
    const Ended ended = waitForEnd(process);

    QCOMPARE(ended.exitCode, 1);
    const QString reason = u"无法连接网络，请检查网络连接后重试。"_s;
    const QStringList summary = lines(ended.out);
    QCOMPARE(summary.size(), 7);
    for (const QString &line : summary) {
        QVERIFY2(QRegularExpression(u"^offline\\d\\.example +failed "_s).match(line).hasMatch(),
            qPrintable(ended.out));
        QVERIFY2(line.endsWith(reason), qPrintable(ended.out));
    }
    QStringList failed;
    for (int run = 1; run <= 7; ++run)
        failed.append(u"offline%1.example failed"_s.arg(run));
    QCOMPARE(historyRuns(), failed);
    {
        auto database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"rest"_s);
        database.setDatabaseName(m_home.filePath(u"state/tarnel/history.sqlite"_s));
        database.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        QVERIFY(database.open());
        QSqlQuery query(u"SELECT template, visits, resting_until FROM templates"_s, database);
        int templates = 0;
        while (query.next()) {
            ++templates;
            QVERIFY2(query.value(1).toInt() > 0, qPrintable(query.value(0).toString()));
            QVERIFY2(query.value(2).isNull(), qPrintable(query.value(0).toString()));
        }
        QCOMPARE(templates, 3);
    }
    QSqlDatabase::removeDatabase(u"rest"_s);
}

void CommandLineRunsTest::controlBytesAreEscapedInWhatIsEchoed()
{
    // A title for the terminal's window, a bell, a colour and a line of its
    // own: none of it may reach the terminal as it is.
    const QString typed = u"\x1b]0;owned\x07"
                          "evil.example"_s;
    const QString listed = u"red\x1b[31m.example\rforged: completed"_s;
    const QString path = m_home.filePath(u"escapes.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(listed.toUtf8() + '\n');
    file.close();

    const Ended ended = run(runner, {u"run"_s, u"--json"_s, typed, u"--domains"_s, path});
    QCOMPARE(ended.exitCode, 1);
    for (const QChar control : {u'\x1b', u'\x07', u'\r'})
        QVERIFY2(!ended.err.contains(control), qPrintable(ended.err));
    QVERIFY2(
        ended.err.contains(u"\\x1b]0;owned\\x07evil.example: refused"_s), qPrintable(ended.err));
    QVERIFY2(ended.err.contains(u"red\\x1b[31m.example\\x0dforged: completed: refused"_s),
        qPrintable(ended.err));
    // JSON escapes them its own way, and keeps the domains as they were.
    const QJsonArray domains
        = QJsonDocument::fromJson(ended.out.toUtf8()).object().value(u"domains"_s).toArray();
    QCOMPARE(domains.size(), 2);
    QCOMPARE(domains.at(0).toObject().value(u"domain"_s).toString(), typed);
    QCOMPARE(domains.at(1).toObject().value(u"domain"_s).toString(), listed);
}

void CommandLineRunsTest::hangUpAndQuitCancelTheRunInProgress_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("SIGHUP") << int(SIGHUP) << 129;
    QTest::newRow("SIGQUIT") << int(SIGQUIT) << 131;
}

void CommandLineRunsTest::hangUpAndQuitCancelTheRunInProgress()
{
    // As SIGTERM: the end line, the record and the history have it
    // cancelled, the domains after it do not run.
    signalCancelsTheRunInProgress();
    // And the lock is let go, not left for the next run to take over.
    QVERIFY(!QFile::exists(m_home.filePath(u"runtime/tarnel/run-shop.example.lock"_s)));
}

void CommandLineRunsTest::historyWindowEndsCleanlyOnASignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void CommandLineRunsTest::historyWindowEndsCleanlyOnASignal()
{
    QFETCH(int, signalNumber);
    const QString history = m_home.filePath(u"state/tarnel/history.sqlite"_s);
    // What the other cases' reading of the history may leave.
    for (const QString &journal : {u"-wal"_s, u"-shm"_s})
        QFile::remove(history + journal);
    auto process = std::make_unique<QProcess>();
    auto environment = this->environment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process->setProcessEnvironment(environment);
    process->start(program, {u"--history"_s});
    // Open, and its journal with it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(history + u"-wal"_s), 30000);
    ::kill(pid_t(process->processId()), signalNumber);
    const Ended ended = waitForEnd(*process, 30000);
    QCOMPARE(ended.exitCode, 0);
    QVERIFY(QFile::exists(history));
    QVERIFY(!QFile::exists(history + u"-wal"_s));
    QVERIFY(!QFile::exists(history + u"-shm"_s));
}

// Six lines on six hosts, five domains, three at a time: each walk gets its
// 52 pages at the window's pace, and three walks writing at once lose nothing.
void CommandLineRunsTest::jobsWalkDomainsAtOnceAndLoseNothing()
{
    writeQueryPages("http://one.tarnel.test/rank?d={domain}\n"
                    "http://two.tarnel.test/rank?d={domain}\n"
                    "http://three.tarnel.test/whois?d={domain}\n"
                    "http://four.tarnel.test/whois?d={domain}\n"
                    "http://five.tarnel.test/rank?d={domain}\n"
                    "http://six.tarnel.test/whois?d={domain}\n");
    const QStringList domains{
        u"a.example"_s, u"b.example"_s, u"c.example"_s, u"d.example"_s, u"e.example"_s};
    QProcess process;
    QProcessEnvironment environment = this->environment();
    // The engine's debug lines name each page's renderer.
    environment.insert(u"QT_LOGGING_RULES"_s, u"tarnel.browser.debug=true"_s);
    process.setProcessEnvironment(environment);
    process.start(runner, QStringList{u"run"_s, u"--jobs"_s, u"3"_s} + domains);
    const Ended ended = waitForEnd(process);
    writeQueryPages(queryPages);
    QCOMPARE(ended.exitCode, 0);
    // The three panes' first walk pages, all of the built-in service's one
    // site, share one renderer; the maker's page, another site, has its own.
    QStringList walkRenderers;
    QSet<QString> makerRenderers;
    static const QRegularExpression rendererLine(
        uR"(renderer of QUrl\("http://([^/:"]+)[^"]*"\) is process (\d+))"_s);
    for (auto found = rendererLine.globalMatch(ended.err); found.hasNext();) {
        const QRegularExpressionMatch line = found.next();
        if (line.captured(1) == u"127.0.0.1"_s)
            walkRenderers.append(line.captured(2));
        else if (line.captured(1) == u"maker.tarnel.test"_s)
            makerRenderers.insert(line.captured(2));
    }
    QVERIFY2(walkRenderers.size() >= 3, qPrintable(walkRenderers.join(u' ')));
    QCOMPARE(QSet<QString>(walkRenderers.cbegin(), walkRenderers.cbegin() + 3).size(), 1);
    QVERIFY(!makerRenderers.isEmpty());
    for (const QString &walkRenderer : walkRenderers)
        QVERIFY(!makerRenderers.contains(walkRenderer));
    // The summary in the order given, each domain complete.
    const QStringList out = lines(ended.out);
    QCOMPARE(out.size(), domains.size());
    for (qsizetype i = 0; i < domains.size(); ++i) {
        QVERIFY2(QRegularExpression(
                     u"^%1 +completed +52/52 "_s.arg(QRegularExpression::escape(domains.at(i))))
                     .match(out.at(i))
                     .hasMatch(),
            qPrintable(ended.out));
        QCOMPARE(queryPagesOf(domains.at(i)), pageCount);
        QCOMPARE(historyPagesOf(domains.at(i)), pageCount);
        QCOMPARE(queryRequestsFor(domains.at(i)), pageCount);
    }
    QStringList runs = historyRuns();
    runs.sort();
    QCOMPARE(runs,
        (QStringList{u"a.example completed"_s, u"b.example completed"_s, u"c.example completed"_s,
            u"d.example completed"_s, u"e.example completed"_s}));
    // At once: the third's first page before the first's last; the fourth
    // once one of them ended.
    QList<QByteArray> order;
    for (const RecordedRequest &request : m_server.requests()) {
        if (request.fromEngine() && request.path != "/")
            order.append(request.query);
    }
    QVERIFY(order.indexOf("d=c.example") < order.lastIndexOf("d=a.example"));
    QVERIFY(order.indexOf("d=d.example") > order.lastIndexOf("d=a.example"));
    // Page results in plain form carry their domain.
    QVERIFY2(QRegularExpression(u"^c\\.example page 1/52: "_s, QRegularExpression::MultilineOption)
                 .match(ended.err)
                 .hasMatch(),
        qPrintable(ended.err.left(2000)));
}

// Three walks and the program's second looks, all on one host, more than the
// host's spacing lets through: every request to it, whichever walk or look
// asks, comes at least the spacing after the one before, and each walk still
// ends at its 52-page count, pages it could not reach recorded as not reached.
void CommandLineRunsTest::jobsOnOneHostKeepItsSpacing()
{
    writeQueryPages("http://one.tarnel.test/rank?d={domain}\n"
                    "http://one.tarnel.test/whois?d={domain}\n");
    const QStringList domains{u"a.example"_s, u"b.example"_s, u"c.example"_s};
    const Ended ended = run(runner, QStringList{u"run"_s, u"--jobs"_s, u"3"_s} + domains);
    writeQueryPages(queryPages);
    QCOMPARE(ended.exitCode, 0);
    verifySpacingOf("one.tarnel.test");
    const QStringList out = lines(ended.out);
    QCOMPARE(out.size(), domains.size());
    for (qsizetype i = 0; i < domains.size(); ++i) {
        const QString &domain = domains.at(i);
        const QRegularExpressionMatch line = QRegularExpression(
            u"^%1 +completed +(\\d+)/52 "_s.arg(QRegularExpression::escape(domain)))
                                                 .match(out.at(i));
        QVERIFY2(line.hasMatch(), qPrintable(ended.out));
        // Honest counts: what the summary says went out, the record and the
        // history hold, and the engine asked.
        const int reached = line.captured(1).toInt();
        QVERIFY2(reached >= 10, qPrintable(ended.out));
        QCOMPARE(queryPagesOf(domain), reached);
        QCOMPARE(historyPagesOf(domain), reached);
        QCOMPARE(queryRequestsFor(domain), reached);
    }
}

// One walk, all its lines on one host: its second looks at its pages and the
// robots.txt keep the spacing from its pages too, waiting for them rather
// than they for them; the walk keeps its list's order and its 52 pages, and
// the second looks that wait past the run's end are still made.
void CommandLineRunsTest::aLoneWalkOnOneHostKeepsItsSpacingAndOrder()
{
    writeQueryPages("http://one.tarnel.test/rank?d={domain}\n"
                    "http://one.tarnel.test/whois?d={domain}\n");
    const QString domain = u"counts.example"_s;
    const Ended ended = run(runner, {u"run"_s, u"--jobs"_s, u"1"_s, domain});
    writeQueryPages(queryPages);
    QCOMPARE(ended.exitCode, 0);
    verifySpacingOf("one.tarnel.test");
    QVERIFY2(
        QRegularExpression(u"^counts\\.example +completed +52/52 "_s).match(ended.out).hasMatch(),
        qPrintable(ended.out));
    QByteArrayList walked;
    int looks = 0;
    int robotsTxt = 0;
    for (const RecordedRequest &request : m_server.requests()) {
        if (request.path == "/robots.txt")
            ++robotsTxt;
        else if (request.fromEngine() && request.path != "/") // not the maker's page
            walked.append(request.path);
        else
            looks += request.query == "d=counts.example";
    }
    QCOMPARE(walked.size(), pageCount);
    for (qsizetype i = 0; i < walked.size(); ++i)
        QCOMPARE(walked.at(i), i % 2 == 0 ? QByteArray("/rank") : QByteArray("/whois"));
    QCOMPARE(looks, pageCount);
    QVERIFY(robotsTxt >= 1);
    QCOMPARE(queryPagesOf(domain), pageCount);
    QCOMPARE(historyPagesOf(domain), pageCount);
}

// A signal ends every walk under way, each recorded cancelled; the domains
// not yet started are not run.
void CommandLineRunsTest::aSignalCancelsEveryJob()
{
    const auto process = start(runner,
        {u"run"_s, u"--jobs"_s, u"2"_s, u"shop.example"_s, u"blog.example"_s, u"news.example"_s});
    QTRY_VERIFY_WITH_TIMEOUT(
        queryPagesOf(u"shop.example"_s) >= 1 && queryPagesOf(u"blog.example"_s) >= 1, 60000);
    ::kill(pid_t(process->processId()), SIGTERM);
    const Ended ended = waitForEnd(*process, 30000);
    QCOMPARE(ended.exitCode, 143);
    for (const QString &domain : {u"shop.example"_s, u"blog.example"_s})
        QCOMPARE(eventsOf(domain), (QStringList{u"start"_s, u"cancelled"_s, u"summary"_s}));
    QCOMPARE(eventsOf(u"news.example"_s), QStringList());
    QStringList runs = historyRuns();
    runs.sort();
    QCOMPARE(runs, (QStringList{u"blog.example cancelled"_s, u"shop.example cancelled"_s}));
    const QStringList summary = lines(ended.out);
    QCOMPARE(summary.size(), 3);
    QVERIFY2(summary.at(0).startsWith(u"shop.example"_s) && summary.at(0).contains(u"cancelled"_s),
        qPrintable(ended.out));
    QVERIFY2(summary.at(1).startsWith(u"blog.example"_s) && summary.at(1).contains(u"cancelled"_s),
        qPrintable(ended.out));
    QVERIFY2(
        QRegularExpression(u"^news\\.example +not run +0/52$"_s).match(summary.at(2)).hasMatch(),
        qPrintable(ended.out));
}

QTEST_GUILESS_MAIN(CommandLineRunsTest)
#include "command_line_runs_test.moc"
