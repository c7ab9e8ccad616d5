// The program with its built-in service, through the real window and pane:
// the walk reaches every query page in order, in step with the window's
// count, and the record says where the domain went. The query pages' hosts
// are stand-ins that lead to the local test server; the walk runs at 10 ms a
// second, and the test writes that same period to the window's timer.
#include "services/program_services.h"
#include "start/start_up.h"
#include "support/dialog_watcher.h"
#include "support/engine_test_main.h"
#include "support/program_test.h"
#include "support/standin_batch_page.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace tarnel;
using namespace tarnel::testing;
using namespace tarnel::ui::names;
using namespace Qt::StringLiterals;
using tarnel::ui::Property;

namespace {

constexpr int millisecondsPerSecond = 10;
constexpr int periodMs = 15 * millisecondsPerSecond; // the speed "15"
// The window counts 52 pages in 51 periods; the walk spreads its pages evenly over them.
constexpr double turnMs = 51.0 * periodMs / 52;

const QByteArray queryPages = "# stand-in query pages\n"
                              "http://rank.tarnel.test/site/{domain}\n"
                              "http://whois.tarnel.test/q?lang=en&d={domain}\n"
                              "ftp://skipped.tarnel.test/{domain}\n"
                              "http://{domain}.dns.tarnel.test/report\n"
                              "http://worth.tarnel.test/v?d={domain}#results\n"
                              "http://hash.tarnel.test/#A/{domain}\n";

// A query page the walk's frame asked for (the program asks some again itself).
bool isQueryPage(const RecordedRequest &request)
{
    const QByteArray host = request.header("Host");
    return request.fromEngine() && host.endsWith(".tarnel.test") && host != "maker.tarnel.test";
}

QList<QByteArray> csvLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// The event column of a record line (no field before it holds a comma).
QByteArray eventOf(const QByteArray &line)
{
    return line.split(',').value(1);
}

} // namespace

class BuiltInServiceTest final : public ProgramTest {
    Q_OBJECT
public:
    explicit BuiltInServiceTest(LocalHttpServer &server)
        : ProgramTest(server)
    {
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_config.isValid() && m_state.isValid() && m_data.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_data.path()));
        QVERIFY(QDir().mkpath(m_config.filePath(u"tarnel"_s)));
        m_server.route("/", HttpResponse::html("<title>maker</title>"));
        // The query pages answer, to the frames and to the program's own
        // requests of them again: pages shown, not the server's 404 pages.
        for (const QByteArray path : {"/site/shop.example", "/site/xn--fsqu00a.xn--fiqs8s", "/q",
                 "/report", "/v", "/only/shop.example"})
            m_server.route(path, HttpResponse::titled("rank"));
        // A remote service's page: a frame of its own every 50 ms.
        m_server.route("/seo/seo.asp", HttpResponse::html(standInBatchPage(50)));
        m_engine = std::make_unique<browser::Engine>();
    }

    void init()
    {
        writeList(queryPages);
        QFile::remove(recordPath());
        start();
    }

    void cleanup()
    {
        m_frame.reset();
        m_services.reset();
    }

    void cleanupTestCase() { m_engine.reset(); }

    void walkReachesEveryQueryPageInStepWithTheCount_data();
    void walkReachesEveryQueryPageInStepWithTheCount();
    void lateWalkLeavesNoPageOut();
    void floodedServerHoldsUpNoRun();
    void cancelEndsTheWalkAndAnEditedListCountsFromTheNextRun();
    void emptyListRefusesTheRun();
    void unwritableRecordStopsNoRun();
    void remoteServiceRecordsTheFramesSeen();
    void offlineRunFailsWithTheReason_data();
    void offlineRunFailsWithTheReason();

private:
    QString recordPath() const { return m_state.filePath(u"tarnel/runs.csv"_s); }
    void writeList(const QByteArray &text)
    {
        QFile list(m_config.filePath(u"tarnel/query-pages.txt"_s));
        QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(text);
    }
    void start(std::string_view remoteHost = {})
    {
        m_services = std::make_unique<services::ProgramServices>(remoteHost, millisecondsPerSecond);
        start::recordFramesOf(*m_engine, *m_services);
        m_runsEnded = 0;
        QObject::connect(m_services.get(), &services::ProgramServices::runEnded, m_services.get(),
            [this] { ++m_runsEnded; });
        QVERIFY(startProgram(m_services.get()));
        m_server.clearLog();
    }
    // Starts a run at the test's pace, as the window would at "15".
    void run(const QString &domain)
    {
        m_frame->write(domainBox, Property::content, text::toGbk(domain));
        m_frame->write(speedBox, Property::content, ui::Text("15"));
        clickStart();
        QCOMPARE(text(runButton, Property::caption), gbk("取消"));
        m_frame->write(runTimer, Property::period, periodMs);
    }
    QList<RecordedRequest> queryRequests() const
    {
        QList<RecordedRequest> pages;
        for (const RecordedRequest &request : m_server.requests()) {
            if (isQueryPage(request))
                pages.append(request);
        }
        return pages;
    }

    QTemporaryDir m_config;
    QTemporaryDir m_state;
    QTemporaryDir m_data;
    std::unique_ptr<services::ProgramServices> m_services;
    int m_runsEnded = 0; // with every page's result
};

void BuiltInServiceTest::walkReachesEveryQueryPageInStepWithTheCount_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QByteArrayList>("expected"); // host + " " + target, template by template

    QTest::newRow("plain") << u"shop.example"_s
                           << QByteArrayList{"rank.tarnel.test /site/shop.example",
                                  "whois.tarnel.test /q?lang=en&d=shop.example",
                                  "shop.example.dns.tarnel.test /report",
                                  "worth.tarnel.test /v?d=shop.example"};
    // An international domain reaches every page, host included, in its ASCII form.
    QTest::newRow("international")
        << u"例子.中国"_s
        << QByteArrayList{"rank.tarnel.test /site/xn--fsqu00a.xn--fiqs8s",
               "whois.tarnel.test /q?lang=en&d=xn--fsqu00a.xn--fiqs8s",
               "xn--fsqu00a.xn--fiqs8s.dns.tarnel.test /report",
               "worth.tarnel.test /v?d=xn--fsqu00a.xn--fiqs8s"};
}

void BuiltInServiceTest::walkReachesEveryQueryPageInStepWithTheCount()
{
    QFETCH(QString, domain);
    QFETCH(QByteArrayList, expected);

    run(domain);
    QTRY_COMPARE_WITH_TIMEOUT(text(runButton, Property::caption), gbk("完成"), 30000);
    QVERIFY(m_server.waitForRequest("/", 1));
    QTest::qWait(3 * periodMs); // nothing more may come

    // The service page itself, then all 52 query pages, in order, then the maker's page.
    const QList<RecordedRequest> all = m_server.requests();
    const QList<RecordedRequest> pages = queryRequests();
    QCOMPARE(pages.size(), 52);
    for (int i = 0; i < pages.size(); ++i) {
        const QByteArray seen = pages.at(i).header("Host") + ' ' + pages.at(i).target;
        QCOMPARE(seen, expected.at(i % expected.size()));
    }
    qsizetype lastPage = -1;
    qsizetype maker = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (isQueryPage(all.at(i)))
            lastPage = i;
        else if (all.at(i).header("Host") == "maker.tarnel.test" && maker < 0)
            maker = i;
    }
    QVERIFY(maker >= 0);
    QVERIFY2(lastPage < maker, "the 52nd query page must leave before the maker's page");
    // The 52nd page has a turn of its own before the count ends, as long as
    // the others' (give or take a loaded machine), not a moment.
    const qint64 lastTurn = all.at(maker).receivedMs - all.at(lastPage).receivedMs;
    QVERIFY2(lastTurn >= qint64(0.7 * turnMs),
        qPrintable(u"the last page had %1 ms, a turn is %2"_s.arg(lastTurn).arg(turnMs)));

    // Each page at its time: k turns after the click. The first leaves once
    // the service page has loaded, so it is left out; the others are measured
    // against their median offset, so a late start or a busy machine moves
    // them all, and only drift or a wrong step shows.
    QList<qint64> offsets;
    for (int i = 1; i < pages.size(); ++i) {
        const auto due = qint64(i * turnMs);
        offsets.append(pages.at(i).receivedMs - due);
    }
    QList<qint64> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    const qint64 base = sorted.at(sorted.size() / 2);
    // A walk whose page came later than a period after the click (a busy
    // machine) catches up at its start, a page after the other; those first
    // pages are only checked for their order, above. From then on a page
    // held up now and then may be late, none early: drift or a wrong step
    // would put many off, one way or the other.
    int catchingUp = 0;
    while (catchingUp < offsets.size() && offsets.at(catchingUp) - base >= periodMs)
        ++catchingUp;
    int late = 0;
    for (int i = catchingUp; i < offsets.size(); ++i) {
        QVERIFY2(offsets.at(i) - base > -periodMs,
            qPrintable(u"page %1 is %2 ms early"_s.arg(i + 2).arg(base - offsets.at(i))));
        if (offsets.at(i) - base >= periodMs)
            ++late;
    }
    QVERIFY2(late <= 4, qPrintable(u"%1 pages more than a period late"_s.arg(late)));

    // The record: the start, the two skipped lines, a page that cannot take
    // the domain, each page's result under the walk's number (in the order
    // the results settle, some after the end), the end, and the summary last.
    QTRY_COMPARE_WITH_TIMEOUT(m_runsEnded, 1, 20000);
    const qsizetype leftOut = 4 - expected.size();
    QVERIFY(m_services->record().drain());
    const QList<QByteArray> record = csvLines(recordPath());
    QCOMPARE(record.size(), 1 + 1 + 2 + leftOut + 52 + 1 + 1);
    QVERIFY(record.at(0).startsWith("\xEF\xBB\xBFtime,event,domain,page,address,outcome,"));
    QCOMPARE(eventOf(record.at(1)), QByteArray("start"));
    QVERIFY(record.at(1).contains(",http://127.0.0.1:"));
    QVERIFY(record.at(1).contains("built-in service, 4 query pages from "));
    // Both forms of the domain: the one the user reads, and the one sent.
    QCOMPARE(record.at(1).split(',').value(2), domain.toUtf8());
    if (domain == u"例子.中国"_s)
        QVERIFY(record.at(1).contains("domain sent as xn--fsqu00a.xn--fiqs8s"));
    QCOMPARE(eventOf(record.at(2)), QByteArray("note"));
    QVERIFY(record.at(2).contains("line 4 skipped (not http or https)"));
    QCOMPARE(eventOf(record.at(3)), QByteArray("note"));
    QVERIFY(record.at(3).contains("line 7 skipped ({domain} after '#' never reaches the site)"));
    if (leftOut > 0) {
        QCOMPARE(eventOf(record.at(4)), QByteArray("note"));
        QVERIFY(record.at(4).contains("http://{domain}.dns.tarnel.test/report left out"));
    }
    QCOMPARE(eventOf(record.back()), QByteArray("summary"));
    QVERIFY(record.back().contains("\"requested 52, "));
    QMap<int, QList<QByteArray>> results;
    int ends = 0;
    for (qsizetype i = 4 + leftOut; i < record.size() - 1; ++i) {
        if (eventOf(record.at(i)) == "completed") {
            ++ends;
            continue;
        }
        const QList<QByteArray> fields = record.at(i).split(',');
        QCOMPARE(fields.value(1), QByteArray("query page"));
        results.insert(fields.value(3).toInt(), fields);
    }
    QCOMPARE(ends, 1);
    QCOMPARE(results.size(), 52);
    for (int page = 1; page <= 52; ++page) {
        const QList<QByteArray> fields = results.value(page);
        QVERIFY(fields.value(4).startsWith("http://"));
        QVERIFY(fields.value(4).contains(pages.at(page - 1).header("Host")));
    }
}

void BuiltInServiceTest::lateWalkLeavesNoPageOut()
{
    // A busy machine: the program's thread, where the engine's browser side
    // runs too, is held for six periods as the walk's page is asked for. The
    // page comes late and catches up, and still every page goes out.
    connect(&m_services->server(), &service::BatchQueryServer::walkServed, this,
        [] { QThread::msleep(6 * periodMs); });
    run(u"shop.example"_s);
    QTRY_COMPARE_WITH_TIMEOUT(text(runButton, Property::caption), gbk("完成"), 30000);
    QVERIFY(m_server.waitForRequest("/", 1));
    const QList<RecordedRequest> pages = queryRequests();
    QCOMPARE(pages.size(), 52);
    const QByteArrayList hosts = {"rank.tarnel.test", "whois.tarnel.test",
        "shop.example.dns.tarnel.test", "worth.tarnel.test"};
    for (int i = 0; i < pages.size(); ++i)
        QCOMPARE(pages.at(i).header("Host"), hosts.at(i % hosts.size()));
}

void BuiltInServiceTest::floodedServerHoldsUpNoRun()
{
    // While the walk goes on, a hostile local client holds idle connections,
    // offers bodies and asks for pages it never reads.
    const quint16 port = m_services->server().port();
    const QByteArray own = m_services->server().host().toLatin1();
    run(u"shop.example"_s);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY(!queryRequests().isEmpty());
    std::vector<std::unique_ptr<QTcpSocket>> hostile;
    const QByteArray chunk(64 * 1024, 'b');
    const QList<QByteArray> heads = {
        {},
        "POST /seo/seo.asp HTTP/1.1\r\nHost: evil.test\r\nContent-Length: 300000000\r\n\r\n",
        "GET /seo/seo.asp?url=" + QByteArray(253, 'a')
            + "/&page=500&ttime=15 HTTP/1.1\r\nHost: " + own + "\r\n\r\n",
        "GET /seo/walk.js HTTP/1.0\r\nHost: " + own,
    };
    while (text(runButton, Property::caption) == gbk("取消") && clock.elapsed() < 30'000) {
        for (const QByteArray &head : heads) {
            hostile.push_back(std::make_unique<QTcpSocket>());
            hostile.back()->setReadBufferSize(1);
            hostile.back()->connectToHost(QHostAddress::LocalHost, port);
            hostile.back()->write(head);
        }
        for (std::size_t i = 1; i < hostile.size(); i += heads.size()) {
            QTcpSocket &sender = *hostile.at(i);
            if (sender.state() == QAbstractSocket::ConnectedState && sender.bytesToWrite() == 0)
                sender.write(chunk);
        }
        QTest::qWait(50);
    }
    // On time: the count of 52 takes 51 periods, and a little more on a busy machine.
    QCOMPARE(text(runButton, Property::caption), gbk("完成"));
    QVERIFY2(clock.elapsed() < 51 * periodMs + 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(m_server.waitForRequest("/", 1));
    QCOMPARE(queryRequests().size(), 52);
    QVERIFY(m_services->server().openConnections() <= service::ServerLimits().connections);
}

void BuiltInServiceTest::cancelEndsTheWalkAndAnEditedListCountsFromTheNextRun()
{
    run(u"shop.example"_s);
    QTRY_VERIFY(queryRequests().size() >= 3);
    clickStart(); // 取消
    QCOMPARE(text(runButton, Property::caption), gbk("开始"));
    QTest::qWait(3 * periodMs);
    const qsizetype walked = queryRequests().size();
    QTest::qWait(3 * periodMs);
    QCOMPARE(queryRequests().size(), walked);

    // Two hosts, so that a page's second look finds its host free between
    // the walk's pages (on one host at this scale it has 20 ms to do so).
    writeList(
        "http://edited.tarnel.test/only/{domain}\nhttp://edited-too.tarnel.test/only/{domain}\n");
    m_server.clearLog();
    int results = 0; // of this run (the last run's may still come)
    const auto counting = QObject::connect(m_services.get(), &services::ProgramServices::pageResult,
        m_services.get(), [&results](const proof::PageResult &result) {
            results += result.address.starts_with("http://edited");
        });
    run(u"shop.example"_s);
    QTRY_VERIFY(queryRequests().size() >= 2 && results >= 1);
    QObject::disconnect(counting);
    for (const RecordedRequest &request : queryRequests())
        QVERIFY(request.header("Host").startsWith("edited"));
    clickStart();
    QTRY_COMPARE_WITH_TIMEOUT(m_runsEnded, 2, 20000);

    QVERIFY(m_services->record().drain());
    QList<QByteArray> events;
    int afterTheEnd = 0;
    for (const QByteArray &line : csvLines(recordPath()).mid(1)) {
        // Pages that had no result yet when the run was cancelled have it
        // after its end, before the summary.
        const QByteArray event = eventOf(line);
        if (event == "query page" && !events.isEmpty() && events.back() == "cancelled") {
            ++afterTheEnd;
            continue;
        }
        if (event != "query page" || events.isEmpty() || events.back() != "query page")
            events.append(event);
    }
    QVERIFY(afterTheEnd >= 1);
    QCOMPARE(events,
        (QList<QByteArray>{"start", "note", "note", "query page", "cancelled", "summary", "start",
            "query page", "cancelled", "summary"}));
}

void BuiltInServiceTest::offlineRunFailsWithTheReason_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("early");
    // The host rules refuse every .invalid name: the engine, the program's
    // own requests and its network check find none, and no name is looked up.
    // Three hosts failing make the run check the network, and end early.
    QTest::newRow("three hosts") << QByteArray("http://one.invalid/{domain}\n"
                                               "http://two.invalid/{domain}\n"
                                               "http://three.invalid/{domain}\n")
                                 << true;
    // Too few to check: the run goes to its last page, and fails there.
    QTest::newRow("two hosts") << QByteArray(
        "http://one.invalid/{domain}\nhttp://two.invalid/{domain}\n")
                               << false;
}

void BuiltInServiceTest::offlineRunFailsWithTheReason()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, early);
    const QString reason = u"无法连接网络，请检查网络连接后重试。"_s;
    writeList(list);
    QFile::remove(recordPath());
    QList<QPair<ui::RunOutcome, QString>> ends;
    const QObject listener; // the connections go with the function's values
    connect(m_services.get(), &services::ProgramServices::runEnded, &listener,
        [&ends](
            const QString &, ui::RunOutcome outcome, const QString &why, const proof::RunCounts &) {
            ends.append({outcome, why});
        });
    int lastShown = 0;
    connect(m_services.get(), &services::ProgramServices::runProgress, &listener,
        [&lastShown](const services::RunProgress &progress) { lastShown = progress.page; });
    const DialogWatcher watcher(pressDefault);
    run(u"shop.example"_s);
    // The early end must not race the count: the window counts slowly here.
    if (early)
        m_frame->write(runTimer, Property::period, 4 * periodMs);
    bool sawFinished = false;
    QVERIFY(QTest::qWaitFor(
        [&] {
            sawFinished = sawFinished || text(runButton, Property::caption) == gbk("完成");
            return !watcher.seen().isEmpty();
        },
        30000));
    QCOMPARE(watcher.seen().front().title, u"信息："_s);
    QCOMPARE(watcher.seen().front().text, reason);
    // Idle at once, never 完成.
    QVERIFY(!sawFinished);
    QCOMPARE(text(runButton, Property::caption), gbk("开始"));
    QCOMPARE(m_frame->readInteger(runTimer, Property::period), 0);
    QCOMPARE(m_frame->readInteger(progressBar, Property::position), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ends.size(), qsizetype(1), 20000);
    // What the notification, the record and the history are told.
    QCOMPARE(ends.front().first, ui::RunOutcome::failed);
    QCOMPARE(ends.front().second, reason);
    QVERIFY(m_services->record().drain());
    const QList<QByteArray> record = csvLines(recordPath());
    const auto failed = std::find_if(record.begin(), record.end(),
        [](const QByteArray &line) { return eventOf(line) == "failed"; });
    QVERIFY(failed != record.end());
    QVERIFY2(failed->contains(reason.toUtf8()), failed->constData());
    // Before the window's last page, or at it.
    if (early)
        QVERIFY2(lastShown < 52, qPrintable(QString::number(lastShown)));
    else
        QCOMPARE(lastShown, 52);
    // Nothing of any page was learned, and no line rests for it.
    for (const QByteArray &line : record) {
        if (eventOf(line) == "query page")
            QVERIFY2(line.contains(",unknown,"), line.constData());
    }
    QVERIFY(m_services->history().flush(5000));
    const auto &templates = m_services->history().templateStates();
    QVERIFY(!templates.isEmpty());
    for (const history::TemplateState &state : templates)
        QVERIFY2(!state.restingUntil.isValid(), qPrintable(state.queryTemplate));
}

void BuiltInServiceTest::emptyListRefusesTheRun()
{
    writeList("# nothing here\n\nftp://a.tarnel.test/{domain}\n");
    const DialogWatcher watcher(pressDefault);
    m_frame->write(domainBox, Property::content, ui::Text("shop.example"));
    clickStart();
    QTRY_COMPARE(watcher.seen().size(), qsizetype(1));
    QCOMPARE(watcher.seen().front().title, u"信息："_s);
    QCOMPARE(watcher.seen().front().text,
        u"查询页面列表为空或无法读取：%1。"_s.arg(m_config.filePath(u"tarnel/query-pages.txt"_s)));
    QCOMPARE(text(runButton, Property::caption), gbk("开始"));
    QCOMPARE(m_frame->readInteger(runTimer, Property::period), 0);
    QTest::qWait(200);
    QCOMPARE(queryRequests().size(), 0);
}

namespace {
int recordWarnings = 0;
QtMessageHandler previousHandler = nullptr;
void countRecordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.contains(u"run record"_s))
        ++recordWarnings;
    previousHandler(type, context, text);
}
} // namespace

void BuiltInServiceTest::unwritableRecordStopsNoRun()
{
    // The state folder lies under a regular file: nothing can be made there,
    // whatever the user's rights.
    QFile blocker(m_state.filePath(u"blocker"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_STATE_HOME", QFile::encodeName(blocker.fileName()));
    cleanup();
    start();
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    recordWarnings = 0;
    previousHandler = qInstallMessageHandler(countRecordWarnings);

    run(u"shop.example"_s);
    QTRY_COMPARE_WITH_TIMEOUT(text(runButton, Property::caption), gbk("完成"), 30000);
    QVERIFY(m_services->record().drain());
    qInstallMessageHandler(previousHandler);
    QCOMPARE(queryRequests().size(), 52);
    QCOMPARE(recordWarnings, 1);
    QVERIFY(m_services->record().failed());
}

void BuiltInServiceTest::remoteServiceRecordsTheFramesSeen()
{
    cleanup();
    start("batch.tarnel.test");
    run(u"shop.example"_s);
    QVERIFY(m_server.waitForRequest("/query", 4));
    clickStart(); // 取消

    QVERIFY(m_services->record().drain());
    const QList<QByteArray> record = csvLines(recordPath());
    QVERIFY(record.size() >= 1 + 1 + 4 + 1);
    QCOMPARE(eventOf(record.at(1)), QByteArray("start"));
    QVERIFY(
        record.at(1).contains(",http://batch.tarnel.test/seo/seo.asp?url=shop.example/&page=52"));
    QVERIFY(record.at(1).endsWith(",remote service\r"));
    for (int page = 1; page <= 4; ++page) {
        const QList<QByteArray> fields = record.at(1 + page).split(',');
        QCOMPARE(fields.value(1), QByteArray("query page"));
        QCOMPARE(fields.value(3), QByteArray::number(page));
        QCOMPARE(
            fields.value(4), "http://batch.tarnel.test/query?step=" + QByteArray::number(page));
        // Nothing of a remote service's pages is observed.
        QCOMPARE(fields.value(5), QByteArray("unknown"));
        QCOMPARE(fields.value(15), QByteArray("remote service\r").left(fields.value(15).size()));
    }
    QCOMPARE(eventOf(record.at(record.size() - 2)), QByteArray("cancelled"));
    QCOMPARE(eventOf(record.back()), QByteArray("summary"));
    QCOMPARE(m_runsEnded, 1);
}

int main(int argc, char **argv)
{
    return runEngineTest<BuiltInServiceTest>(argc, argv);
}

#include "builtin_service_test.moc"
