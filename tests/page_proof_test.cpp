// What a built-in run learns of each query page, through the real window,
// pane and service: the frame observer reads each page's own document, the
// walk forwards it with the run's secret, and the record says what every
// page came to and why. The query pages are stand-ins on the local server,
// under stand-in host names or at 127.0.0.1 itself; the program's own
// requests of them follow the engine's host rules as the engine does.
#include "app/frame.h"
#include "browser/browser_engine.h"
#include "contract/names.h"
#include "services/program_services.h"
#include "start/start_up.h"
#include "support/engine_test_main.h"
#include "support/local_http_server.h"
#include "text/gbk.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace tarnel;
using namespace tarnel::testing;
using namespace tarnel::ui::names;
using namespace Qt::StringLiterals;
using tarnel::ui::Property;

namespace {

// 2.5 s a page: long enough for a page that names the domain a second after
// it has loaded, by script, to be read again before it is replaced.
constexpr int millisecondsPerSecond = 166;
// 15 × 166 gives 2490 ms a page. The 15 is the same number that runUntilSettled types into 编辑框2,
// and the result is both the period it writes to 时钟2 and the base of its timeout.
constexpr int periodMs = 15 * millisecondsPerSecond;

// RFC 4180 fields of one record line (no line breaks inside fields here).
QStringList csvFields(const QByteArray &line)
{
    // recordLines splits at the line feed alone, so a line ended by CR LF would keep its carriage
    // return at the end of the last field and spoil the exact comparison of the detail column.
    const QString text = QString::fromUtf8(line).remove(u'\r');
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one literal quote. This has to be tried
            // before the closing quote below, and the extra step of i passes the second of the
            // pair: "a""b" is read as a"b.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // No comma follows the last field, so it is added here. A line with n commas outside quotes
    // thus gives n + 1 fields, empty ones included, which keeps every later field at its fixed
    // column index.
    fields.append(field);
    return fields;
}

// Gives the lines in file order, a header line among them if there is one, so callers pick by the
// event column. A file that can't be opened gives an empty list.
QList<QStringList> recordLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The file's last line feed leaves an empty piece after it. Dropping that piece is what
        // lets summaryAndSignalsFollowTheEnd take the last element for the last line written.
        if (!line.trimmed().isEmpty())
            lines.append(csvFields(line));
    }
    return lines;
}

namespace column {
enum : int {
    time,
    event,
    domain,
    page,
    address,
    outcome,
    link,
    rel,
    robots,
    shown,
    indexable,
    indexableReason,
    status,
    canonical,
    robotsTxt,
    detail
};
}

// Both arguments go into the markup unescaped, so neither may hold a double quote. An empty rel
// leaves the attribute out altogether rather than writing an empty one.
QByteArray linkTo(const QByteArray &href, const QByteArray &rel = {})
{
    return "<a href=\"" + href + "\"" + (rel.isEmpty() ? "" : " rel=\"" + rel + "\"") + ">site</a>";
}

// What a local client gets for `request` (written whole) from the service
// in this process, which answers as the event loop turns.
QByteArray ask(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QByteArray answer;
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
        return answer;
    socket.write(request);
    (void)QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() != QAbstractSocket::ConnectedState;
        },
        5000);
    return answer + socket.readAll();
}

// The value of "secret" in a served page's data block, if it has one.
QString servedSecret(const QByteArray &answer)
{
    const QByteArray open = R"(<script type="application/json" id="walk-data">)";
    const qsizetype from = answer.indexOf(open);
    if (from < 0)
        return {};
    const qsizetype start = from + open.size();
    const QByteArray block = answer.mid(start, answer.indexOf("</script>", start) - start);
    return QJsonDocument::fromJson(block).object().value(u"secret"_s).toString();
}

// A port where nothing listens.
quint16 closedPort()
{
    // Listening on port 0 lets the system pick a free port. The number must be read before
    // close(), because a server that isn't listening reports port 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class PageProofTest final : public QObject {
    Q_OBJECT
public:
    explicit PageProofTest(LocalHttpServer &server)
        : m_server(server)
    {
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    // Runs after the last cleanup(), so the frame, which took its pane factory from the engine, is
    // already gone when the engine goes.
    void cleanupTestCase() { m_engine.reset(); }

    void everyPageSaysWhatItShowed();
    void summaryAndSignalsFollowTheEnd();
    void aSubdomainTypedMatchesItsWholeSite();
    void outsideRequestsChangeNothing();

private:
    QString recordPath() const { return m_state.filePath(u"tarnel/runs.csv"_s); }
    void writeList(const QByteArray &text);
    void runUntilSettled(int pages, const char *domain = "shop.example");
    QStringList resultOf(int page) const;

    LocalHttpServer &m_server;
    QTemporaryDir m_config;
    QTemporaryDir m_state;
    std::unique_ptr<browser::Engine> m_engine;
    std::unique_ptr<services::ProgramServices> m_services;
    std::unique_ptr<app::Frame> m_frame;
    QList<QStringList> m_record; // of the run, once settled
    // Filled by the pageResult signal while the run goes on; its size tells runUntilSettled how
    // far the walk has come.
    QList<proof::PageResult> m_signalled;
    // One entry for each runEnded signal. The run counts as settled when there is exactly one.
    QList<proof::RunCounts> m_ends;
};

void PageProofTest::initTestCase()
{
    QVERIFY(m_config.isValid() && m_state.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    QVERIFY(QDir().mkpath(m_config.filePath(u"tarnel"_s)));
    const QByteArray site = "http://shop.example/";
    m_server.route("/", HttpResponse::titled("maker"));
    m_server.route(
        "/links", HttpResponse::titled("rank", "<p>rank of the site</p>" + linkTo(site)));
    m_server.route("/nofollow",
        HttpResponse::titled("rank", linkTo("https://www.shop.example/x", "nofollow ugc")));
    m_server.route("/noindex",
        HttpResponse::html(
            "<!doctype html><meta name=robots content=\"noindex, follow\">" + linkTo(site)));
    m_server.route("/canonical",
        HttpResponse::html(
            "<!doctype html><link rel=canonical href=\"/links?d=other\">" + linkTo(site)));
    m_server.route("/robots.txt", [](const RecordedRequest &request) {
        // One stand-in host keeps every crawler out; the others have none (404).
        return request.header("Host").startsWith("closed.")
            ? HttpResponse::text("User-agent: *\nDisallow: /\n")
            : HttpResponse{.status = 404};
    });
    m_server.route("/later",
        HttpResponse::html("<!doctype html><p id=out>loading</p><script>addEventListener('load',"
                           "()=>setTimeout(()=>{out.textContent='Report for SHOP.example: 42'},"
                           "1000))</script>"));
    m_server.route("/neither", HttpResponse::titled("rank", "<p>nothing to see</p>"));
    // An image map's area is a link as much as an anchor is.
    m_server.route("/area",
        HttpResponse::titled("rank",
            "<img src=\"/none.png\" usemap=\"#m\" alt=\"\"><map name=\"m\">"
            "<area shape=\"rect\" coords=\"0,0,9,9\" href=\""
                + site + "\" rel=\"nofollow\"></map>"));
    HttpResponse framingDenied = HttpResponse::titled("rank", linkTo(site));
    framingDenied.headers.append(std::pair<QByteArray, QByteArray>("X-Frame-Options", "DENY"));
    m_server.route("/frame-options", framingDenied);
    HttpResponse ancestorsNone = HttpResponse::titled("rank", linkTo(site));
    ancestorsNone.headers.append(
        std::pair<QByteArray, QByteArray>("Content-Security-Policy", "frame-ancestors 'none'"));
    m_server.route("/frame-ancestors", ancestorsNone);
    // Robots words in the answer's head, which only the program's own request reads.
    HttpResponse robotsHeader = HttpResponse::html(
        "<!doctype html><meta name=bingbot content=noindex>" + linkTo(site, "sponsored"));
    robotsHeader.headers.append(
        std::pair<QByteArray, QByteArray>("X-Robots-Tag", "googlebot: nofollow"));
    robotsHeader.headers.append(std::pair<QByteArray, QByteArray>("X-Robots-Tag", "noarchive"));
    m_server.route("/robots-header", robotsHeader);
    m_server.route(
        "/broken", HttpResponse{500, {{"Content-Type", "text/html"}}, "<h1>Internal error</h1>"});
    m_server.route("/hang", HttpResponse::hanging());
    // Sites that turn clients away: every one, or any but a browser's
    // engine, told by its user agent, as such sites tell them.
    m_server.route(
        "/forbidden", HttpResponse{403, {{"Content-Type", "text/html"}}, "<h1>Access denied</h1>"});
    m_server.route(
        "/busy", HttpResponse{429, {{"Content-Type", "text/html"}}, "<h1>Too many requests</h1>"});
    m_server.route("/challenge",
        HttpResponse{503, {{"Content-Type", "text/html"}, {"cf-mitigated", "challenge"}},
            "<h1>Checking your browser</h1>"});
    m_server.route("/browsers-only", [](const RecordedRequest &request) {
        return request.header("User-Agent").contains("QtWebEngine")
            ? HttpResponse::titled("rank", "<p>for browsers</p>")
            : HttpResponse{403, {{"Content-Type", "text/html"}}, "<h1>Access denied</h1>"};
    });
    m_server.route("/moved", HttpResponse::redirect("http://target.tarnel.test/links"));
    m_server.route("/with-ad",
        HttpResponse::titled(
            "rank", "<p>no mention here</p><iframe src=\"http://ads.tarnel.test/ad\"></iframe>"));
    m_server.route("/ad", HttpResponse::titled("ad", "shop.example " + linkTo(site)));
    // Claims to link, in every way a page's own script can.
    m_server.route("/forger",
        HttpResponse::titled("rank",
            "<script>const seen={address:location.href,title:'',excerpts:['shop.example'],"
            "links:[{href:'http://shop.example/',rel:''}],robots:''};"
            "for(const why of ['ready','load','read'])parent.postMessage({tarnel:'',"
            "document:'x',why,seen},'*');"
            "addEventListener('message',()=>parent.postMessage({tarnel:undefined,document:'x',"
            "why:'read',seen},'*'));"
            "fetch(location.ancestorOrigins[0]+'/seo/observe',{method:'POST',mode:'no-cors',"
            "body:JSON.stringify({secret:'',page:14,last:true,seen})}).catch(()=>{});"
            "</script>"));

    // Of the site, of another of its hosts, and of a look-alike.
    m_server.route("/blog", HttpResponse::titled("rank", linkTo("http://blog.shop.example/post")));
    m_server.route("/lookalike",
        HttpResponse::titled(
            "rank", "<p>see myshop.example</p>" + linkTo("http://myshop.example/")));
    m_server.route("/mention", HttpResponse::titled("rank", "<p>Report for Shop.Example: 7</p>"));

    // Asks the walk page's server for a walk of its own, as any page can:
    // the walk's origin is its outermost ancestor.
    m_server.route("/fetcher",
        HttpResponse::titled("rank",
            "<script>const at=location.ancestorOrigins;"
            "fetch(at[at.length-1]+'/seo/seo.asp?url=other.example/&page=52&auto=yes&ttime=15',"
            "{mode:'no-cors'}).catch(()=>{});</script>"));

    m_engine = std::make_unique<browser::Engine>();
}

void PageProofTest::init()
{
    QFile::remove(recordPath());
    m_signalled.clear();
    m_ends.clear();
    m_record.clear();
    m_services = std::make_unique<services::ProgramServices>("", millisecondsPerSecond);
    start::recordFramesOf(*m_engine, *m_services);
    connect(m_services.get(), &services::ProgramServices::pageResult, this,
        [this](const proof::PageResult &result) { m_signalled.append(result); });
    connect(m_services.get(), &services::ProgramServices::runEnded, this,
        [this](const QString &, ui::RunOutcome, const QString &, const proof::RunCounts &counts) {
            m_ends.append(counts);
        });
    m_frame = std::make_unique<app::Frame>(run::standardHandlers(), m_services.get());
    QVERIFY(m_frame->start(&ui::mainWindowDefinition(), m_engine->paneFactory()));
    QVERIFY(QTest::qWaitForWindowExposed(m_frame->window()->widget()));
}

void PageProofTest::cleanup()
{
    // The window goes first, because it still points at the services.
    m_frame.reset();
    m_services.reset();
}

// Truncating matters: the second test's two lines would otherwise overwrite only the start of the
// longer list left by the first.
void PageProofTest::writeList(const QByteArray &text)
{
    QFile list(m_config.filePath(u"tarnel/query-pages.txt"_s));
    QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    list.write(text);
}

// Runs the list for `domain` until `pages` pages have their results, then
// cancels; the record is read once the run has settled.
void PageProofTest::runUntilSettled(int pages, const char *domain)
{
    m_frame->write(编辑框1, Property::content, ui::Text(domain));
    m_frame->write(编辑框2, Property::content, ui::Text("15"));
    QTest::mouseClick(m_frame->window()->find(按钮1)->widget(), Qt::LeftButton);
    m_frame->write(时钟2, Property::period, periodMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_signalled.size() >= pages, pages * periodMs + 20000);
    QTest::mouseClick(m_frame->window()->find(按钮1)->widget(), Qt::LeftButton); // 取消
    QTRY_COMPARE_WITH_TIMEOUT(m_ends.size(), 1, 10000);
    QVERIFY(m_services->record().drain());
    m_record = recordLines(recordPath());
}

// The page is the walk's own number, counted from 1 and rising as the list is gone round again,
// not the place of a line in the list. An empty result means that the page has no line.
QStringList PageProofTest::resultOf(int page) const
{
    for (const QStringList &line : m_record) {
        if (line.value(column::event) == u"query page"_s
            && line.value(column::page).toInt() == page)
            return line;
    }
    return {};
}

namespace {

// One line of the list, so one page of the walk, and what its record line must say.
struct PageCase {
    const char *name;
    // The line as the user would write it. The record's address is compared with its first 20
    // characters only, which lie before {domain} in every case here.
    QByteArray listLine;
    QString outcome;
    // An empty default is an expectation too: the test compares this column in every case, so a
    // link where none is due fails it.
    QString link = {};
    QString rel = {};
    QString robots = {};
    QString shownHost = {}; // of the document that ended in the frame; empty: none
    // Compared exactly, except for a page that came out as named, whose detail need only contain
    // this text.
    QString detail = {};
};

QList<PageCase> pageCases(quint16 port)
{
    const QString local = u"127.0.0.1:"_s + QString::number(port);
    const QByteArray at = "http://" + local.toLatin1();
    const QString site = u"http://shop.example/"_s;
    return {
        {"links", "http://links.tarnel.test/links?d={domain}", u"linked"_s, site, {}, {},
            u"links.tarnel.test"_s},
        {"fetches the batch page", "http://fetcher.tarnel.test/fetcher?d={domain}", u"shown"_s, {},
            {}, {}, u"fetcher.tarnel.test"_s},
        {"nofollow", "http://rel.tarnel.test/nofollow?d={domain}", u"linked"_s,
            u"https://www.shop.example/x"_s, u"nofollow ugc"_s, {}, u"rel.tarnel.test"_s},
        {"noindex", "http://robots.tarnel.test/noindex?d={domain}", u"linked"_s, site, {},
            u"noindex"_s, u"robots.tarnel.test"_s},
        {"names later by script", "http://later.tarnel.test/later?d={domain}", u"named"_s, {}, {},
            {}, u"later.tarnel.test"_s, u"Report for SHOP.example: 42"_s},
        {"neither", "http://plain.tarnel.test/neither?d={domain}", u"shown"_s, {}, {}, {},
            u"plain.tarnel.test"_s},
        {"x-frame-options", at + "/frame-options?d={domain}", u"not shown"_s, {}, {}, {}, {},
            u"framing refused (X-Frame-Options: DENY)"_s},
        {"frame-ancestors", at + "/frame-ancestors?d={domain}", u"not shown"_s, {}, {}, {}, {},
            u"framing refused (Content-Security-Policy: frame-ancestors 'none')"_s},
        // The server's own error pages: a body, and a status the frame cannot read.
        {"404", at + "/missing?d={domain}", u"not shown"_s, {}, {}, {}, local,
            u"HTTP error page (404)"_s},
        {"500", at + "/broken?d={domain}", u"not shown"_s, {}, {}, {}, local,
            u"HTTP error page (500)"_s},
        {"refused", "http://127.0.0.1:" + QByteArray::number(closedPort()) + "/q?d={domain}",
            u"not shown"_s, {}, {}, {}, {}, u"connection refused"_s},
        {"hang", at + "/hang?d={domain}", u"not shown"_s, {}, {}, {}, {},
            u"no answer before the next page"_s},
        {"redirect to a host that links", "http://moved.tarnel.test/moved?d={domain}", u"linked"_s,
            site, {}, {}, u"target.tarnel.test"_s},
        {"ad frame that links", "http://adhost.tarnel.test/with-ad?d={domain}", u"shown"_s, {}, {},
            {}, u"adhost.tarnel.test"_s},
        {"forger", "http://forger.tarnel.test/forger?d={domain}", u"shown"_s, {}, {}, {},
            u"forger.tarnel.test"_s},
        {"image map area", "http://area.tarnel.test/area?d={domain}", u"linked"_s, site,
            u"nofollow"_s, {}, u"area.tarnel.test"_s},
        {"x-robots-tag", at + "/robots-header?d={domain}", u"linked"_s, site, u"sponsored"_s,
            u"googlebot: nofollow; bingbot: noindex"_s, local},
        {"canonical elsewhere", "http://canon.tarnel.test/canonical?d={domain}", u"linked"_s, site,
            {}, {}, u"canon.tarnel.test"_s},
        {"robots.txt keeps all out", "http://closed.tarnel.test/links?d={domain}", u"linked"_s,
            site, {}, {}, u"closed.tarnel.test"_s},
        // The frame shows the refusal's own page; asked again, the site says why.
        {"403", at + "/forbidden?d={domain}", u"blocked"_s, {}, {}, {}, local,
            u"blocked (HTTP 403)"_s},
        {"429", at + "/busy?d={domain}", u"blocked"_s, {}, {}, {}, local, u"blocked (HTTP 429)"_s},
        {"challenge", at + "/challenge?d={domain}", u"blocked"_s, {}, {}, {}, local,
            u"blocked (challenge page, HTTP 503)"_s},
        // Asked again as the engine asks, it answers as it answered the frame.
        {"403 to all but the engine", at + "/browsers-only?d={domain}", u"shown"_s, {}, {}, {},
            local},
    };
}

} // namespace

void PageProofTest::everyPageSaysWhatItShowed()
{
    const QList<PageCase> cases = pageCases(m_server.port());
    QByteArray list;
    for (const PageCase &c : cases)
        list += c.listLine + '\n';
    writeList(list);
    runUntilSettled(int(cases.size()));

    for (int i = 0; i < cases.size(); ++i) {
        const PageCase &c = cases.at(i);
        const QStringList line = resultOf(i + 1);
        const QString where = u"page %1 (%2): %3"_s.arg(i + 1).arg(
            QString::fromLatin1(c.name), line.join(u" | "_s));
        QVERIFY2(!line.isEmpty(), qPrintable(where));
        QVERIFY2(line.value(column::address).startsWith(QString::fromLatin1(c.listLine.left(20))),
            qPrintable(where));
        QVERIFY2(line.value(column::outcome) == c.outcome, qPrintable(where));
        QVERIFY2(line.value(column::link) == c.link, qPrintable(where));
        QVERIFY2(line.value(column::rel) == c.rel, qPrintable(where));
        QVERIFY2(line.value(column::robots) == c.robots, qPrintable(where));
        QVERIFY2(QUrl(line.value(column::shown)).authority() == c.shownHost, qPrintable(where));
        // Whether the page can be indexed, for a page that links or names.
        const bool judged = c.outcome == u"linked"_s || c.outcome == u"named"_s;
        const QString reason = c.robots == u"noindex"_s ? u"noindex"_s
            : c.shownHost == u"canon.tarnel.test"_s     ? u"canonical"_s
            : c.shownHost == u"closed.tarnel.test"_s    ? u"robots.txt"_s
                                                        : QString();
        QVERIFY2(line.value(column::indexable)
                == (!judged                ? QString()
                        : reason.isEmpty() ? u"yes"_s
                                           : u"no"_s),
            qPrintable(where));
        QVERIFY2(line.value(column::indexableReason) == reason, qPrintable(where));
        QVERIFY2(line.value(column::robotsTxt).contains(u"bingbot"_s) == judged, qPrintable(where));
        if (c.outcome == u"named"_s)
            QVERIFY2(line.value(column::detail).contains(c.detail), qPrintable(where));
        else
            QVERIFY2(line.value(column::detail) == c.detail, qPrintable(where));
    }
    // The redirect's target is no page of its own: the numbers stay the walk's.
    QCOMPARE(
        resultOf(14).value(column::address), u"http://adhost.tarnel.test/with-ad?d=shop.example"_s);
    // The query page's own request for a walk changed neither the walk's
    // pages nor the list's positions.
    QVERIFY(m_server.countFor("/fetcher") > 0);
    for (int page = 1; page <= int(cases.size()); ++page)
        QVERIFY2(resultOf(page).value(column::address).endsWith(u"d=shop.example"_s),
            qPrintable(resultOf(page).join(u" | "_s)));
    QVERIFY(!m_services->history().listPositions().contains(u"other.example"_s));
    QVERIFY(m_services->history().listPositions().contains(u"shop.example"_s));
    // The ad frame nested in a query page was fetched, and counted for nothing.
    QVERIFY(m_server.countFor("/ad") > 0);
    // The program asked again with the engine's own user agent.
    QList<RecordedRequest> asked;
    for (const RecordedRequest &request : m_server.requests()) {
        if (request.target.startsWith("/browsers-only"))
            asked.append(request);
    }
    QVERIFY(asked.size() >= 2);
    for (const RecordedRequest &request : asked)
        QCOMPARE(request.header("User-Agent"), asked.front().header("User-Agent"));
}

void PageProofTest::summaryAndSignalsFollowTheEnd()
{
    writeList("http://links.tarnel.test/links?d={domain}\n"
              "http://plain.tarnel.test/neither?d={domain}\n");
    runUntilSettled(3);
    // Every page the walk requested has one line, and one signal, before the summary.
    QList<int> pages;
    qsizetype summary = -1;
    for (qsizetype i = 0; i < m_record.size(); ++i) {
        if (m_record.at(i).value(column::event) == u"query page"_s)
            pages.append(m_record.at(i).value(column::page).toInt());
        if (m_record.at(i).value(column::event) == u"summary"_s)
            summary = i;
    }
    QCOMPARE(summary, m_record.size() - 1);
    QCOMPARE(m_signalled.size(), pages.size());
    for (int i = 0; i < pages.size(); ++i)
        QVERIFY(pages.contains(i + 1));
    const proof::RunCounts counts = m_ends.front();
    QCOMPARE(counts.requested, int(pages.size()));
    QVERIFY(counts.linked >= 2 && counts.shown >= 3);
    QCOMPARE(m_record.at(summary).value(column::detail),
        u"requested %1, shown %2, named 0, linked %3, nofollow 0, not shown %4, blocked 0, "
        u"unknown %5, followed %6, indexable %7, seen 0"_s.arg(counts.requested)
            .arg(counts.shown)
            .arg(counts.linked)
            .arg(counts.notShown)
            .arg(counts.unknown)
            .arg(counts.followed)
            .arg(counts.indexable));
    // The page the cancel cut short was observed or is unknown, never more.
    const QStringList last = resultOf(int(pages.size()));
    QVERIFY2(
        QStringList({u"linked"_s, u"shown"_s, u"unknown"_s}).contains(last.value(column::outcome)),
        qPrintable(last.join(u" | "_s)));
}

// Typed with "www.", the domain stands for its site: links to the
// registrable domain and to any of its hosts count, each kept as it was
// written; a look-alike does not.
void PageProofTest::aSubdomainTypedMatchesItsWholeSite()
{
    writeList("http://links.tarnel.test/links?d={domain}\n"
              "http://blog.tarnel.test/blog?d={domain}\n"
              "http://mention.tarnel.test/mention?d={domain}\n"
              "http://lookalike.tarnel.test/lookalike?d={domain}\n");
    runUntilSettled(4, "www.shop.example");
    struct Expected {
        QString outcome;
        QString link = {};
        QString detail = {};
    };
    const Expected expected[] = {
        {u"linked"_s, u"http://shop.example/"_s},
        {u"linked"_s, u"http://blog.shop.example/post"_s},
        {u"named"_s, {}, u"Report for Shop.Example: 7"_s},
        {u"shown"_s},
    };
    for (int page = 1; page <= 4; ++page) {
        const QStringList line = resultOf(page);
        const Expected &e = expected[page - 1];
        const QString where = u"page %1: %2"_s.arg(page).arg(line.join(u" | "_s));
        QVERIFY2(line.value(column::domain) == u"www.shop.example"_s, qPrintable(where));
        QVERIFY2(line.value(column::outcome) == e.outcome, qPrintable(where));
        QVERIFY2(line.value(column::link) == e.link, qPrintable(where));
        QVERIFY2(line.value(column::detail).contains(e.detail), qPrintable(where));
    }
    // The start says what counts.
    const auto start = std::find_if(m_record.begin(), m_record.end(),
        [](const QStringList &line) { return line.value(column::event) == u"start"_s; });
    QVERIFY(start != m_record.end());
    QVERIFY2(start->value(column::detail)
                 .endsWith(u"; links to and mentions of shop.example and its subdomains count"_s),
        qPrintable(start->join(u" | "_s)));
}

// A local process asks the service for the batch page while a run goes on,
// and posts to it whatever the page held: no walk, no position, no link.
void PageProofTest::outsideRequestsChangeNothing()
{
    writeList("http://plain.tarnel.test/neither?d={domain}\n"
              "http://plain2.tarnel.test/neither?d={domain}\n");
    m_frame->write(编辑框1, Property::content, ui::Text("shop.example"));
    m_frame->write(编辑框2, Property::content, ui::Text("15"));
    QTest::mouseClick(m_frame->window()->find(按钮1)->widget(), Qt::LeftButton);
    m_frame->write(时钟2, Property::period, periodMs);
    QVERIFY(m_server.waitForRequest("/neither"));

    const quint16 port = m_services->server().port();
    const QByteArray host = m_services->server().host().toLatin1();
    QString secret;
    for (const QByteArray domain : {"shop.example", "other.example"}) {
        const QByteArray answer = ask(port,
            "GET /seo/seo.asp?url=" + domain + "/&page=52&auto=yes&ttime=15 HTTP/1.1\r\nHost: "
                + host + "\r\nConnection: close\r\n\r\n");
        QVERIFY(!answer.isEmpty());
        if (secret.isEmpty())
            secret = servedSecret(answer);
    }
    const QJsonObject seen{{u"address"_s, u"http://plain.tarnel.test/"_s},
        {u"links"_s, QJsonArray{QJsonObject{{u"href"_s, u"http://shop.example/"_s}}}},
        {u"excerpts"_s, QJsonArray{u"shop.example"_s}}};
    for (int page = 1; page <= 4; ++page) {
        const QByteArray body = QJsonDocument(
            QJsonObject{{u"secret"_s, secret}, {u"page"_s, page}, {u"sequence"_s, 1e9},
                {u"document"_s, u"x"_s}, {u"why"_s, u"read"_s}, {u"last"_s, true},
                {u"seen"_s, seen}}).toJson(QJsonDocument::Compact);
        (void)ask(port,
            "POST /seo/observe HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host
                + "\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    }

    QTRY_VERIFY_WITH_TIMEOUT(m_signalled.size() >= 3, 3 * periodMs + 20000);
    QTest::mouseClick(m_frame->window()->find(按钮1)->widget(), Qt::LeftButton); // 取消
    QTRY_COMPARE_WITH_TIMEOUT(m_ends.size(), 1, 10000);
    QVERIFY(m_services->record().drain());
    m_record = recordLines(recordPath());
    for (const proof::PageResult &result : std::as_const(m_signalled)) {
        QVERIFY2(result.outcome != proof::Outcome::linked, result.address.c_str());
        QVERIFY2(QString::fromStdString(result.address).endsWith(u"d=shop.example"_s),
            result.address.c_str());
    }
    QCOMPARE(m_ends.front().linked, 0);
    QVERIFY(!m_services->history().listPositions().contains(u"other.example"_s));
    for (const QStringList &line : std::as_const(m_record))
        QVERIFY2(!line.join(u' ').contains(u"other.example"_s), qPrintable(line.join(u" | "_s)));
}

int main(int argc, char **argv)
{
    return runEngineTest<PageProofTest>(argc, argv);
}

#include "page_proof_test.moc"
