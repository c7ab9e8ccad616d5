// The built-in service as a web server: what it answers, what it refuses,
// and the walk its page is given; and what a hostile local client cannot do
// to it (bodies, huge heads, idle and slow connections, floods). A raw socket
// client sends requests exactly as written, Host header included.
#include "service/batch_query_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tarnel::service;
using namespace Qt::StringLiterals;

namespace {

// A parsed HTTP answer. Its status stays 0 when the connection failed or no complete head arrived,
// so a comparison with a real status code also catches silence.
struct Reply {
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Names match in any letter case, and the first match wins. A missing header and an empty one
    // both give an empty array, so callers can assert absence with isEmpty().
    QByteArray header(QByteArrayView name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

// Sends `head` (request line and headers, no closing blank line) and `body`, and reads
// the reply until the server closes.
Reply exchange(quint16 port, const QByteArray &head, const QByteArray &body = {})
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    // The closing headers are added here, so a head passed in must end without a line break.
    // Sending "Connection: close" also means that this helper can't show whether the server closes
    // of its own accord; rawExchange does that.
    socket.write(head + "\r\nConnection: close\r\n\r\n" + body);
    QByteArray raw;
    QElapsedTimer clock;
    clock.start();
    // The server object lives in this thread, so blocking on the client socket alone could starve
    // it. Short waits alternate with processEvents until the peer closes, five seconds pass or the
    // announced body is complete.
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 5000) {
        QCoreApplication::processEvents();
        socket.waitForReadyRead(50);
        raw += socket.readAll();
        // A reply with Content-Length is complete once that many body bytes came.
        const qsizetype end = raw.indexOf("\r\n\r\n");
        if (end >= 0) {
            const QByteArray lower = raw.left(end).toLower();
            const qsizetype at = lower.indexOf("content-length:");
            if (at >= 0) {
                const qsizetype lineEnd = lower.indexOf("\r\n", at);
                // The 15 skips "content-length:" itself. Only the lower-cased copy of the head is
                // searched, and since lower-casing keeps the length, offsets stay valid. The body
                // starts 4 bytes after `end`, past the blank line.
                const int length = lower.mid(at + 15, lineEnd - at - 15).trimmed().toInt();
                if (raw.size() >= end + 4 + length)
                    break;
            }
        }
    }
    // Picks up bytes that arrived between the last read and the close.
    raw += socket.readAll();
    Reply reply;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return reply;
    const QList<QByteArray> lines = raw.left(end).split('\n');
    // "HTTP/1.1 200 OK" splits at blanks into parts whose second is 200. A line without a second
    // part gives 0 rather than an out-of-range access.
    reply.status = lines.front().split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splitting at the line feed leaves a carriage return at the end of each line, which the
        // trim removes.
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        reply.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    // Everything after the blank line is kept, even beyond Content-Length, so an unexpected body
    // after a refusal shows up in the caller's check.
    reply.body = raw.mid(end + 4);
    return reply;
}

// What the server sent on a connection that got `bytes`, until it closed or
// `waitMs` passed; `closed` tells which.
struct Raw {
    QByteArray received;
    bool closed = false;
};

// Sends the bytes untouched and never stops early at a complete answer, so `closed` reports what
// the server did with the connection. A failed connect returns closed as false, which makes a test
// that expects a close fail instead of passing by accident.
Raw rawExchange(quint16 port, const QByteArray &bytes, int waitMs = 5000)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(bytes);
    Raw raw;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitMs) {
        QCoreApplication::processEvents();
        socket.waitForReadyRead(20);
        raw.received += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState) {
            raw.closed = true;
            break;
        }
    }
    raw.received += socket.readAll();
    return raw;
}

// What a blocking client got that sent `bytes` in one go and read only
// after `pauseMs`, when the server had long refused it: all it read, and the
// error that ended its reading (0: the server closed in order).
struct Blunt {
    QByteArray received;
    int error = -1;
};
Blunt bluntExchange(quint16 port, const QByteArray &bytes, int pauseMs)
{
    Blunt blunt;
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(client);
        return blunt;
    }
    [[maybe_unused]] const auto sent
        = ::send(client, bytes.constData(), bytes.size(), MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    char buffer[4096];
    for (;;) {
        const auto got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            blunt.error = got == 0 ? 0 : errno;
            break;
        }
        blunt.received.append(buffer, got);
    }
    ::close(client);
    return blunt;
}

// The anonymous memory of this process: the server's buffers, not shared pages.
qint64 anonymousMemoryKb()
{
    // Linux only: elsewhere the file is absent and the result is -1, which the caller rejects by
    // requiring a positive baseline.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The prefix is 8 characters long; a line such as "RssAnon:    5120 kB" leaves "5120 kB"
        // after trimming, of which the first word is the number.
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Cuts the JSON block out of the page and parses it; a missing block gives an empty object. The
// block is taken to end at the first closing script tag, which holds only while the server escapes
// such tags inside the data, as pageDataCannotEndItsBlock checks.
QJsonObject walkData(const QByteArray &html)
{
    const QByteArray open = R"(<script type="application/json" id="walk-data">)";
    const qsizetype from = html.indexOf(open);
    const qsizetype to = html.indexOf("</script>", from);
    if (from < 0 || to < 0)
        return {};
    return QJsonDocument::fromJson(html.mid(from + open.size(), to - from - open.size())).object();
}

} // namespace

class BatchQueryServerTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests, which share this one server. The port is known only after
    // listen(), and ownHost() depends on it. The three query pages set here are the cycle that
    // servesThePageWithItsWalk expects, so a test that replaces them has to put them back.
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        QVERIFY(m_server.port() != 0);
        QCOMPARE(m_server.host(), u"127.0.0.1:"_s + QString::number(m_server.port()));
        m_server.setQueryPages(parseQueryPages("https://a.test/{domain}\n"
                                               "https://b.test/?d={domain}\n"
                                               "https://c.test/c/{domain}#top\n"));
    }

    void refusesWhatIsNotItsOwn_data();
    void refusesWhatIsNotItsOwn();
    void servesThePageWithItsWalk_data();
    void servesThePageWithItsWalk();
    void leavesOutThePagesTheDomainCannotTake();
    void servesItsStyleAndNoScript();
    void makesOneWalkARunForItsPassAlone();
    void pageDataCannotEndItsBlock();
    void closesIdleSlowAndAnsweredConnections();
    void answersOneRequestAConnection();
    void boundsTheConnectionsAtOnce();
    void floodsLeaveTheMemoryAsItWas();
    void takesOnlyTheWalksOwnObservations();
    void givesTheNextPageByTheHostsSpacing_data();
    void givesTheNextPageByTheHostsSpacing();
    void holdsToTheLimitsTheReadmeStates();
    void aRefusedClientReadsItsAnswer();

private:
    QByteArray ownHost() const { return m_server.host().toLatin1(); }
    Reply get(const QByteArray &target, const QByteArray &more = {})
    {
        return exchange(
            m_server.port(), "GET " + target + " HTTP/1.1\r\nHost: " + ownHost() + more);
    }
    // The batch page as the pane asks for it, in a run of its own.
    Reply walkGet(const QByteArray &target)
    {
        const QByteArray pass = BatchQueryServer::makeSecret();
        m_server.armWalk(pass);
        return get(target, "\r\nX-Tarnel-Walk: " + pass);
    }

    // A server with short limits, for the tests of time and numbers.
    std::unique_ptr<BatchQueryServer> shortLimitedServer()
    {
        // Returns null if listening fails; callers check the pointer before use.
        auto server = std::make_unique<BatchQueryServer>(10);
        // The head limit is well below the lifetime, so a connection that never finishes its
        // request meets the shorter limit first.
        server->setLimits({.connections = 8, .headTimeoutMs = 300, .lifetimeMs = 1500});
        server->setQueryPages(parseQueryPages("https://a.test/{domain}\n"));
        if (!server->listen())
            return {};
        return server;
    }

    // 10 ms a second: a period of 15 seconds is written as 150 ms.
    BatchQueryServer m_server{10};
};

void BatchQueryServerTest::refusesWhatIsNotItsOwn_data()
{
    // @ stands for the server's own host; the walk's pass goes with every
    // head but those that say otherwise.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("withPass");
    const auto row
        = [](const char *name, const QByteArray &head, int status, bool withPass = true) {
              QTest::newRow(name) << head << status << withPass;
          };
    const QByteArray query = "/seo/seo.asp?url=a.test/&page=52&auto=yes&ttime=15";
    // The walk is the run's: without its pass nothing is served, nor chosen.
    row("no pass", "GET " + query + " HTTP/1.1\r\nHost: @", 403, false);
    row("other pass", "GET " + query + " HTTP/1.1\r\nHost: @\r\nX-Tarnel-Walk: q", 403, false);
    row("empty pass", "GET " + query + " HTTP/1.1\r\nHost: @\r\nX-Tarnel-Walk: ", 403, false);
    row("two passes",
        "GET " + query + " HTTP/1.1\r\nHost: @\r\nX-Tarnel-Walk: p\r\nX-Tarnel-Walk: p", 403,
        false);
    // Observations come over the program's channel, never over the network.
    row("observation", "POST /seo/observe HTTP/1.1\r\nHost: @\r\nContent-Length: 2", 413);
    row("observation without body", "POST /seo/observe HTTP/1.1\r\nHost: @\r\nContent-Length: 0",
        404);
    row("script", "GET /seo/walk.js HTTP/1.1\r\nHost: @", 404);
    row("other host", "GET " + query + " HTTP/1.1\r\nHost: evil.test", 421);
    row("own address without port", "GET " + query + " HTTP/1.1\r\nHost: 127.0.0.1", 421);
    row("localhost", "GET " + query + " HTTP/1.1\r\nHost: localhost:@", 421);
    row("two hosts", "GET " + query + " HTTP/1.1\r\nHost: @\r\nHost: @", 421);
    row("no host", "GET " + query + " HTTP/1.0", 421);
    row("post", "POST " + query + " HTTP/1.1\r\nHost: @\r\nContent-Length: 0", 405);
    row("head", "HEAD " + query + " HTTP/1.1\r\nHost: @", 405);
    row("put style", "PUT /seo/walk.css HTTP/1.1\r\nHost: @\r\nContent-Length: 0", 405);
    row("root", "GET / HTTP/1.1\r\nHost: @", 404);
    row("a file", "GET /etc/passwd HTTP/1.1\r\nHost: @", 404);
    row("any character for the dot", "GET /seo/seoXasp?url=a/ HTTP/1.1\r\nHost: @", 404);
    row("longer path", "GET /seo/seo.asp/x?url=a/ HTTP/1.1\r\nHost: @", 404);
    row("other file", "GET /seo/walk.html HTTP/1.1\r\nHost: @", 404);
    row("favicon", "GET /favicon.ico HTTP/1.1\r\nHost: @", 404);
    row("no domain", "GET /seo/seo.asp?page=52&ttime=15 HTTP/1.1\r\nHost: @", 400);
    row("empty domain", "GET /seo/seo.asp?url=/&ttime=15 HTTP/1.1\r\nHost: @", 400);
    // A run sends the domain as its check made it: nothing is cleaned here.
    row("domain as typed", "GET /seo/seo.asp?url=%20HTTP://a.test//&ttime=15 HTTP/1.1\r\nHost: @",
        400);
    row("domain with a blank", "GET /seo/seo.asp?url=a.test%20/&ttime=15 HTTP/1.1\r\nHost: @", 400);
    row("domain not closed", "GET /seo/seo.asp?url=a.test&ttime=15 HTTP/1.1\r\nHost: @", 400);
    row("speed not a number", "GET /seo/seo.asp?url=a/&ttime=fast HTTP/1.1\r\nHost: @", 400);
    row("speed zero", "GET /seo/seo.asp?url=a/&ttime=0 HTTP/1.1\r\nHost: @", 400);
    row("speed negative", "GET /seo/seo.asp?url=a/&ttime=-15 HTTP/1.1\r\nHost: @", 400);
    row("speed endless", "GET /seo/seo.asp?url=a/&ttime=1e400 HTTP/1.1\r\nHost: @", 400);
    row("speed of days", "GET /seo/seo.asp?url=a/&ttime=90000 HTTP/1.1\r\nHost: @", 400);
    row("count not a number", "GET /seo/seo.asp?url=a/&page=many&ttime=15 HTTP/1.1\r\nHost: @",
        400);
    row("count zero", "GET /seo/seo.asp?url=a/&page=0&ttime=15 HTTP/1.1\r\nHost: @", 400);
    row("domain longer than a host name",
        "GET /seo/seo.asp?url=" + QByteArray(254, 'a') + "/&ttime=15 HTTP/1.1\r\nHost: @", 400);
    row("a megabyte of domain",
        "GET /seo/seo.asp?url=" + QByteArray(1024 * 1024, 'a')
            + "/&page=200&ttime=15 HTTP/1.1\r\nHost: @",
        431);

    // No body anywhere, refused from the head alone; the Host first.
    row("body for another host",
        "POST " + query + " HTTP/1.1\r\nHost: evil.test\r\nContent-Length: 300000000", 421);
    row("body on a get", "GET " + query + " HTTP/1.1\r\nHost: @\r\nContent-Length: 5", 413);
    row("big body", "POST " + query + " HTTP/1.1\r\nHost: @\r\nContent-Length: 300000000", 413);
    row("chunked", "POST " + query + " HTTP/1.1\r\nHost: @\r\nTransfer-Encoding: chunked", 413);
    row("two lengths",
        "GET " + query + " HTTP/1.1\r\nHost: @\r\nContent-Length: 0\r\nContent-Length: 0", 400);
    row("signed length", "GET " + query + " HTTP/1.1\r\nHost: @\r\nContent-Length: +0", 400);

    // One strict form of head.
    row("folded header", "GET /seo/walk.js HTTP/1.1\r\nHost: @\r\n X: y", 400);
    row("blank before the colon", "GET /seo/walk.js HTTP/1.1\r\nHost : @", 400);
    row("absolute target", "GET http://@/seo/walk.js HTTP/1.1\r\nHost: @", 400);
    row("other protocol", "GET /seo/walk.js HTTP/2.0\r\nHost: @", 400);
    row("nul in a header", QByteArray("GET /seo/walk.js HTTP/1.1\r\nHost: @\r\nX: a\0b", 48), 400);
    row("bare line feeds", "GET /seo/walk.js HTTP/1.1\nHost: @\n", 400);
    row("head too large", "GET /seo/walk.js HTTP/1.1\r\nHost: @\r\nX: " + QByteArray(9000, 'x'),
        431);
    QByteArray many = "GET /seo/walk.js HTTP/1.1\r\nHost: @";
    for (int i = 0; i < 70; ++i)
        many += "\r\nX" + QByteArray::number(i) + ": y";
    row("too many headers", many, 431);
}

void BatchQueryServerTest::refusesWhatIsNotItsOwn()
{
    QFETCH(QByteArray, head);
    QFETCH(int, status);
    QFETCH(bool, withPass);
    QSignalSpy chosen(&m_server, &BatchQueryServer::walkChosen);
    QSignalSpy served(&m_server, &BatchQueryServer::walkServed);
    m_server.armWalk("p");
    const Reply reply = exchange(m_server.port(),
        QByteArray(head).replace("@", ownHost()) + (withPass ? "\r\nX-Tarnel-Walk: p" : ""));
    QCOMPARE(reply.status, status);
    QVERIFY(chosen.isEmpty() && served.isEmpty());
    QVERIFY(reply.body.isEmpty());
    QVERIFY(reply.header("Set-Cookie").isEmpty());
}

void BatchQueryServerTest::servesThePageWithItsWalk_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("period");
    QTest::addColumn<bool>("automatic");

    QTest::newRow("as the window sends it")
        << QByteArray("url=a.test/&page=52&auto=yes&ttime=15") << u"a.test"_s << 52 << 150 << true;
    QTest::newRow("fraction") << QByteArray("url=a.test/&page=52&auto=yes&ttime=20.5")
                              << u"a.test"_s << 52 << 205 << true;
    // Read as the window reads it: blanks, sign, exponent, full-width digits.
    QTest::newRow("as typed") << QByteArray("url=a.test/&page=52&auto=yes&ttime=%20+2e1xyz")
                              << u"a.test"_s << 52 << 200 << true;
    QTest::newRow("full width") << QByteArray("url=a.test/&auto=yes&ttime=%EF%BC%92%EF%BC%90")
                                << u"a.test"_s << 52 << 200 << true;
    QTest::newRow("defaults") << QByteArray("url=a.test/") << u"a.test"_s << 52 << 150 << false;
    QTest::newRow("count capped") << QByteArray("url=a.test/&page=100000&ttime=15") << u"a.test"_s
                                  << 500 << 150 << false;
    QTest::newRow("few") << QByteArray("url=a.test/&page=2&ttime=15") << u"a.test"_s << 2 << 150
                         << false;
    QTest::newRow("separators in the domain")
        << QByteArray("url=a%26page%3D1%23x/&page=52&auto=yes&ttime=15") << u"a&page=1#x"_s << 52
        << 150 << true;
    QTest::newRow("chinese") << QByteArray("url=%E4%B8%AD%E6%96%87.test/&auto=yes&ttime=30")
                             << u"中文.test"_s << 52 << 300 << true;
    QTest::newRow("longest domain") << "url=" + QByteArray(253, 'a') + "/&page=52&ttime=15"
                                    << QString(253, u'a') << 52 << 150 << false;
}

void BatchQueryServerTest::servesThePageWithItsWalk()
{
    QFETCH(QByteArray, query);
    QFETCH(QString, domain);
    QFETCH(int, pages);
    QFETCH(int, period);
    QFETCH(bool, automatic);

    const Reply reply = walkGet("/seo/seo.asp?" + query);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.header("Content-Type"), QByteArray("text/html; charset=utf-8"));
    // The program's user script walks the page: it runs none of its own.
    QCOMPARE(reply.header("Content-Security-Policy"),
        QByteArray("default-src 'none'; script-src 'none'; style-src 'self'; frame-src http: "
                   "https:; connect-src 'none'; base-uri 'none'; form-action 'none'; "
                   "frame-ancestors 'none'"));
    QCOMPARE(reply.header("Referrer-Policy"), QByteArray("no-referrer"));
    QVERIFY(reply.header("Set-Cookie").isEmpty());
    QVERIFY(!reply.body.contains("<script src"));

    const QJsonObject data = walkData(reply.body);
    QCOMPARE(data.value(u"domain"_s).toString(), domain);
    QCOMPARE(data.value(u"period"_s).toInt(), period);
    QCOMPARE(data.value(u"end"_s).toInt(), (pages - 1) * period);
    QCOMPARE(data.value(u"auto"_s).toBool(), automatic);
    const QJsonArray walk = data.value(u"pages"_s).toArray();
    QCOMPARE(walk.size(), pages);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(domain));
    const QStringList expected = {
        u"https://a.test/"_s + encoded,
        u"https://b.test/?d="_s + encoded,
        u"https://c.test/c/"_s + encoded + u"#top"_s,
    };
    for (int i = 0; i < walk.size(); ++i)
        QCOMPARE(walk.at(i).toString(), expected.at(i % 3));
}

void BatchQueryServerTest::takesOnlyTheWalksOwnObservations()
{
    const QByteArray secret = BatchQueryServer::makeSecret();
    QCOMPARE(secret.size(), 32);
    QVERIFY(secret != BatchQueryServer::makeSecret());
    m_server.setObservationSecret(secret);
    const Reply page = walkGet("/seo/seo.asp?url=shop.example/&page=3&auto=yes&ttime=15");
    QCOMPARE(page.status, 200);
    // The secret is the program's user scripts' alone: never served.
    QVERIFY(!page.body.contains(secret));
    QVERIFY(!walkData(page.body).contains(u"secret"_s));
    QVERIFY(!walkData(page.body).contains(u"observe"_s));

    QList<PageObservation> taken;
    QList<int> started;
    connect(&m_server, &BatchQueryServer::pageObserved, this,
        [&taken](const PageObservation &observation) { taken.append(observation); });
    connect(&m_server, &BatchQueryServer::pageStarted, this,
        [&started](int number) { started.append(number); });
    const QJsonObject seen{{u"address"_s, u"http://rank.test/"_s},
        {u"links"_s,
            QJsonArray{QJsonObject{{u"href"_s, u"http://shop.example/"_s}, {u"rel"_s, u"ugc"_s}}}},
        {u"excerpts"_s, QJsonArray{u"shop.example"_s}},
        {u"robots"_s,
            QJsonArray{QJsonObject{{u"name"_s, u"Robots"_s}, {u"content"_s, u"noindex"_s}},
                QJsonObject{{u"name"_s, u"bingbot"_s}, {u"content"_s, u"nofollow"_s}}}}};
    const QString own = QString::fromLatin1(secret);
    const auto message = [&seen](const QString &secret, int page) {
        return QJsonObject{{u"secret"_s, secret}, {u"page"_s, page}, {u"sequence"_s, 7},
            {u"document"_s, u"d1"_s}, {u"why"_s, u"read"_s}, {u"last"_s, true}, {u"seen"_s, seen}};
    };
    QVERIFY(!m_server.takeWalkMessage(message(u"0123"_s, 1)));
    QVERIFY(!m_server.takeWalkMessage(message(own.left(31) + u'x', 1)));
    QVERIFY(!m_server.takeWalkMessage(message(QString(), 1)));
    QVERIFY(!m_server.takeWalkMessage(message(own, 0)));
    QVERIFY(!m_server.takeWalkMessage(message(own, 4))); // the walk has three pages
    QVERIFY(taken.isEmpty());

    QVERIFY(m_server.takeWalkMessage(
        QJsonObject{{u"secret"_s, own}, {u"page"_s, 2}, {u"started"_s, true}}));
    QCOMPARE(started, QList<int>{2});
    QVERIFY(m_server.takeWalkMessage(message(own, 3)));
    QCOMPARE(taken.size(), 1);
    const PageObservation &observation = taken.front();
    QCOMPARE(observation.page, 3);
    QCOMPARE(observation.sequence, 7);
    QCOMPARE(observation.document, u"d1"_s);
    QVERIFY(observation.last && observation.seen && !observation.left);
    QCOMPARE(observation.observation.address, "http://rank.test/");
    QCOMPARE(observation.observation.links.size(), 1u);
    QCOMPARE(observation.observation.links.front().rel, "ugc");
    QCOMPARE(observation.observation.robots.size(), 2u);
    QCOMPARE(observation.observation.robots.front().crawler, "");
    QCOMPARE(observation.observation.robots.front().content, "noindex");
    QCOMPARE(observation.observation.robots.back().crawler, "bingbot");

    // A run's end takes the secret away.
    m_server.setObservationSecret({});
    QVERIFY(!m_server.takeWalkMessage(message(own, 3)));
    QCOMPARE(taken.size(), 1);
}

// One walk a run, for the pane's load alone: any other GET of the batch page
// (a local process, a query page's own fetch) leaves the walk as it is.
void BatchQueryServerTest::givesTheNextPageByTheHostsSpacing_data()
{
    QTest::addColumn<bool>("sideBySide");
    QTest::addColumn<QJsonObject>("second"); // the answer for page 2, its host busy
    QTest::addColumn<qint64>("reservedMs"); // how long a second look at a.test then waits
    // Alone: its list's order, waiting; page 3 is due 150 ms after page 2 was asked for.
    QTest::newRow("alone") << false << QJsonObject{{u"wait"_s, 30}} << qint64(60);
    // Side by side: the line whose host is free, and page 3 (line 2) 150 ms after that.
    QTest::newRow("side by side") << true << QJsonObject{{u"index"_s, 2}} << qint64(80);
}

// A walk asks before each frame; its next page's host, by the pace it
// tells, is reserved against the program's own requests until it is taken.
void BatchQueryServerTest::givesTheNextPageByTheHostsSpacing()
{
    QFETCH(bool, sideBySide);
    QFETCH(QJsonObject, second);
    QFETCH(qint64, reservedMs);
    using namespace std::chrono_literals;
    HostSpacing::Clock::time_point now{};
    HostSpacing spacing(50ms, [&now] { return now; });
    BatchQueryServer server(10);
    server.setHostSpacing(&spacing);
    server.setWalksSideBySide(sideBySide);
    server.setQueryPages(parseQueryPages("https://a.test/{domain}\n"
                                         "https://a.test/?d={domain}\n"
                                         "https://b.test/{domain}\n"));
    QVERIFY(server.listen());
    const QByteArray secret = BatchQueryServer::makeSecret();
    const QByteArray pass = BatchQueryServer::makeSecret();
    server.setObservationSecret(secret);
    server.armWalk(pass);
    QCOMPARE(exchange(server.port(),
                 "GET /seo/seo.asp?url=shop.example/&page=3&auto=yes&ttime=15 HTTP/1.1\r\nHost: "
                     + server.host().toLatin1() + "\r\nX-Tarnel-Walk: " + pass)
                 .status,
        200);
    const auto ask = [&](int page) {
        return server.nextPage(QJsonObject{
            {u"secret"_s, QString::fromLatin1(secret)}, {u"page"_s, page}, {u"followsIn"_s, 150}});
    };
    QCOMPARE(ask(1), (QJsonObject{{u"index"_s, 0}}));
    spacing.noteRequest("a.test");
    now += 20ms;
    QCOMPARE(ask(2), second);
    now += 120ms;
    QCOMPARE(
        spacing.takeClearOfWalks("a.test"), std::optional<HostSpacing::Milliseconds>(reservedMs));
    // The run's end: the walk has no next page.
    server.armWalk({});
    QCOMPARE(spacing.takeClearOfWalks("a.test"), std::nullopt);
}

void BatchQueryServerTest::makesOneWalkARunForItsPassAlone()
{
    QSignalSpy chosen(&m_server, &BatchQueryServer::walkChosen);
    QSignalSpy served(&m_server, &BatchQueryServer::walkServed);
    const QByteArray pass = BatchQueryServer::makeSecret();
    m_server.armWalk(pass);
    const QByteArray own = "/seo/seo.asp?url=shop.example/&page=2&auto=yes&ttime=15";
    const QByteArray other = "/seo/seo.asp?url=other.example/&page=3&auto=yes&ttime=15";
    QCOMPARE(get(other).status, 403);
    QCOMPARE(get(other, "\r\nX-Tarnel-Walk: " + pass.left(31) + 'x').status, 403);
    QVERIFY(chosen.isEmpty() && served.isEmpty());

    const Reply walk = get(own, "\r\nX-Tarnel-Walk: " + pass);
    QCOMPARE(walk.status, 200);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(served.size(), 1);
    QCOMPARE(m_server.addressOfPage(2), QUrl(u"https://b.test/?d=shop.example"_s));
    QCOMPARE(m_server.addressOfPage(3), QUrl());

    // Asked again with the pass (the pane loads it once more): the same walk,
    // whatever the address says; without it, nothing.
    const Reply again = get(other, "\r\nX-Tarnel-Walk: " + pass);
    QCOMPARE(again.status, 200);
    QCOMPARE(again.body, walk.body);
    QCOMPARE(get(other).status, 403);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(served.size(), 1);
    QCOMPARE(m_server.addressOfPage(2), QUrl(u"https://b.test/?d=shop.example"_s));

    // The run's end takes the pass away.
    m_server.armWalk({});
    QCOMPARE(get(own, "\r\nX-Tarnel-Walk: " + pass).status, 403);
    QCOMPARE(chosen.size(), 1);
}

void BatchQueryServerTest::leavesOutThePagesTheDomainCannotTake()
{
    const QueryPageList pages = m_server.queryPages();
    m_server.setQueryPages(parseQueryPages("https://a.test/{domain}\n"
                                           "https://{domain}.b.test/\n"
                                           "https://c.test/?d={domain}\n"));
    QSignalSpy served(&m_server, &BatchQueryServer::walkServed);
    QSignalSpy chosen(&m_server, &BatchQueryServer::walkChosen);
    // No host name: the host page is left out, and the walk goes round the rest.
    const Reply reply = walkGet("/seo/seo.asp?url=a%20b/&page=3&auto=yes&ttime=15");
    m_server.setQueryPages(pages);
    QCOMPARE(reply.status, 200);
    const QJsonArray walk = walkData(reply.body).value(u"pages"_s).toArray();
    QCOMPARE(walk.toVariantList(),
        QVariantList(
            {u"https://a.test/a%20b"_s, u"https://c.test/?d=a%20b"_s, u"https://a.test/a%20b"_s}));
    QCOMPARE(served.size(), 1);
    QCOMPARE(served.at(0).at(1).toStringList(), QStringList{u"https://{domain}.b.test/"_s});
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(1).value<ChosenWalk>().pages,
        QStringList({u"https://a.test/{domain}"_s, u"https://c.test/?d={domain}"_s,
            u"https://a.test/{domain}"_s}));
}

void BatchQueryServerTest::servesItsStyleAndNoScript()
{
    const Reply style = get("/seo/walk.css");
    QCOMPARE(style.status, 200);
    QCOMPARE(style.header("Content-Type"), QByteArray("text/css; charset=utf-8"));
    QCOMPARE(style.header("X-Content-Type-Options"), QByteArray("nosniff"));
    QVERIFY(style.body.contains("frame-box"));
    // The walk's script is the program's own, not the server's.
    QCOMPARE(get("/seo/walk.js").status, 404);
}

void BatchQueryServerTest::pageDataCannotEndItsBlock()
{
    const Reply reply
        = walkGet("/seo/seo.asp?url=%3C/script%3E%3Cscript%3Ealert(1)%3C/script%3E/&ttime=15");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body.count("</script>"), 1); // the data block's own
    QVERIFY(!reply.body.contains("<script>alert"));
    QCOMPARE(walkData(reply.body).value(u"domain"_s).toString(),
        u"</script><script>alert(1)</script>"_s);
}

void BatchQueryServerTest::closesIdleSlowAndAnsweredConnections()
{
    const auto server = shortLimitedServer();
    QVERIFY(server);
    const QByteArray host = server->host().toLatin1();

    // Idle: closed without a word, well before a second has passed many times over.
    Raw idle = rawExchange(server->port(), {});
    QVERIFY(idle.closed);
    QVERIFY(idle.received.isEmpty());

    // Slow: a byte every 50 ms never finishes its head in time.
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, server->port());
    QVERIFY(slow.waitForConnected(5000));
    const QByteArray request = "GET /seo/walk.css HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    QElapsedTimer clock;
    clock.start();
    qsizetype sent = 0;
    while (slow.state() == QAbstractSocket::ConnectedState && sent < request.size()
        && clock.elapsed() < 10'000) {
        slow.write(request.mid(sent++, 1));
        slow.waitForBytesWritten(50);
        QTest::qWait(50);
    }
    QTRY_VERIFY_WITH_TIMEOUT(slow.state() != QAbstractSocket::ConnectedState, 5000);
    QVERIFY(sent < request.size());
    QVERIFY(!slow.readAll().startsWith("HTTP/1.1 200"));

    // Answered: closed after its answer, HTTP/1.0 and keep-alive alike.
    for (const QByteArray &head :
        {"GET /seo/walk.css HTTP/1.0\r\nHost: " + host + "\r\n\r\n",
            "GET /seo/walk.css HTTP/1.1\r\nHost: " + host + "\r\nConnection: keep-alive\r\n\r\n"}) {
        const Raw answered = rawExchange(server->port(), head);
        QVERIFY(answered.received.startsWith("HTTP/1.1 200"));
        QVERIFY(answered.received.contains("frame-box"));
        QVERIFY2(answered.closed, head.constData());
    }
    QTRY_COMPARE(server->openConnections(), 0);
}

void BatchQueryServerTest::answersOneRequestAConnection()
{
    const QByteArray own = ownHost();
    const QByteArray script = "GET /seo/walk.css HTTP/1.1\r\nHost: " + own + "\r\n\r\n";
    // Two at once: the first is refused too, as it came with more.
    const Raw pipelined = rawExchange(m_server.port(), script + script);
    QVERIFY(pipelined.closed);
    QCOMPARE(pipelined.received.count("HTTP/1.1 "), 1);
    QVERIFY(pipelined.received.startsWith("HTTP/1.1 400"));

    // One after the answer: the connection is closed, nothing more answered,
    // not even a request for another host with a body.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server.port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(script);
    QByteArray received;
    QTRY_VERIFY((received += socket.readAll()).contains("frame-box"));
    socket.write("POST /seo/seo.asp HTTP/1.1\r\nHost: evil.test\r\nContent-Length: 4\r\n\r\nbody");
    QTRY_VERIFY_WITH_TIMEOUT(socket.state() != QAbstractSocket::ConnectedState, 5000);
    received += socket.readAll();
    QCOMPARE(received.count("HTTP/1.1 "), 1);
}

void BatchQueryServerTest::boundsTheConnectionsAtOnce()
{
    // Idle ones that the time limit would not close yet; fewer than the
    // system's queue of connections not yet accepted holds.
    BatchQueryServer server(10);
    server.setLimits({.connections = 8, .headTimeoutMs = 60'000, .lifetimeMs = 60'000});
    QVERIFY(server.listen());
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 48; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, server.port());
    }
    const auto closedByServer = [&idle] {
        return std::count_if(idle.begin(), idle.end(), [](const auto &socket) {
            return socket->state() == QAbstractSocket::UnconnectedState;
        });
    };
    QTRY_VERIFY2_WITH_TIMEOUT(
        closedByServer() >= 40, qPrintable(u"%1 closed"_s.arg(closedByServer())), 10'000);
    QVERIFY2(server.openConnections() <= 8, qPrintable(QString::number(server.openConnections())));

    // A client that asks still gets its answer, however many wait.
    const Reply reply = exchange(
        server.port(), "GET /seo/walk.css HTTP/1.1\r\nHost: " + server.host().toLatin1());
    QCOMPARE(reply.status, 200);
    QVERIFY(server.openConnections() <= 8);
}

void BatchQueryServerTest::floodsLeaveTheMemoryAsItWas()
{
    const QByteArray own = ownHost();
    const qint64 before = anonymousMemoryKb();
    QVERIFY(before > 0);

    // Bodies, for another host and for this one: 16 × 4 MiB offered.
    const QByteArray chunk(64 * 1024, 'b');
    std::vector<std::unique_ptr<QTcpSocket>> senders;
    for (int i = 0; i < 16; ++i) {
        const QByteArray hostHeader = i % 2 == 0 ? QByteArray("evil.test") : own;
        senders.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket &socket = *senders.back();
        socket.connectToHost(QHostAddress::LocalHost, m_server.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("POST /seo/seo.asp?url=a/ HTTP/1.1\r\nHost: " + hostHeader
            + "\r\nContent-Length: 300000000\r\n\r\n");
    }
    for (int round = 0; round < 64; ++round) {
        for (const auto &socket : senders) {
            if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() == 0)
                socket->write(chunk);
        }
        QTest::qWait(5);
    }
    // Big answers nobody reads: as many as the connections allow, all the
    // run's one walk.
    const QByteArray pass = BatchQueryServer::makeSecret();
    m_server.armWalk(pass);
    std::vector<std::unique_ptr<QTcpSocket>> askers;
    for (int i = 0; i < 24; ++i) {
        askers.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket &socket = *askers.back();
        socket.setReadBufferSize(1);
        socket.connectToHost(QHostAddress::LocalHost, m_server.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /seo/seo.asp?url=" + QByteArray(253, 'a') + "/&page=500&ttime=15 HTTP/1.1"
            + "\r\nHost: " + own + "\r\nX-Tarnel-Walk: " + pass + "\r\n\r\n");
    }
    QTest::qWait(500);

    const qint64 grown = anonymousMemoryKb() - before;
    QVERIFY2(grown < 12 * 1024, qPrintable(u"%1 KiB more"_s.arg(grown)));
    senders.clear();
    askers.clear();
    QCOMPARE(get("/seo/walk.css").status, 200);
}

// The limits a server has unless a test sets others are the ones the README
// promises its users, and the server keeps to them at their edges.
void BatchQueryServerTest::holdsToTheLimitsTheReadmeStates()
{
    QFile readme(QStringLiteral(TARNEL_README));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    const auto number = [&text](const QString &pattern) {
        const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
        return match.hasMatch() ? match.captured(1).toLongLong() : -1;
    };
    const ServerLimits limits;
    const qint64 headSeconds = number(u"must arrive whole within (\\d+) seconds"_s);
    const qint64 headKiB = number(u"be at most (\\d+) KiB with \\d+ headers"_s);
    const qint64 headers = number(u"at most \\d+ KiB with (\\d+) headers"_s);
    QCOMPARE(headSeconds * 1000, limits.headTimeoutMs);
    QCOMPARE(headKiB * 1024, limits.headBytes);
    QCOMPARE(headers, limits.headerCount);
    QCOMPARE(
        number(u"every connection is closed after (\\d+) seconds"_s) * 1000, limits.lifetimeMs);
    QCOMPARE(number(u"at most (\\d+) are open at once"_s), limits.connections);
    QCOMPARE(number(u"hold at most (\\d+) MiB in all"_s) * 1024 * 1024, limits.answerBytes);

    // m_server keeps the defaults. The head: its line and the headers, the
    // Connection header that exchange() adds among them, up to the blank line.
    const QByteArray line = "GET /seo/walk.css HTTP/1.1\r\nHost: " + ownHost();
    const qsizetype added = qsizetype(strlen("\r\nConnection: close"));
    const auto padded = [&](qsizetype total) {
        const QByteArray start = line + "\r\nX: ";
        return start + QByteArray(total - start.size() - added, 'x');
    };
    QCOMPARE(exchange(m_server.port(), padded(headKiB * 1024)).status, 200);
    QCOMPARE(exchange(m_server.port(), padded(headKiB * 1024 + 1)).status, 431);
    const auto withHeaders = [&](qint64 count) {
        QByteArray head = line;
        for (qint64 i = 2; i < count; ++i) // Host and Connection are two
            head += "\r\nX" + QByteArray::number(i) + ": y";
        return head;
    };
    QCOMPARE(exchange(m_server.port(), withHeaders(headers)).status, 200);
    QCOMPARE(exchange(m_server.port(), withHeaders(headers + 1)).status, 431);

    // Idle connections: the newest are kept, as many as it says, until the
    // head's time is up.
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < limits.connections + 8; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, m_server.port());
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), limits.connections, 2000);
    QVERIFY(clock.elapsed() < headSeconds * 1000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, int(headSeconds * 1000) + 2000);
    QVERIFY2(
        clock.elapsed() >= headSeconds * 1000 - 200, qPrintable(QString::number(clock.elapsed())));
}

void BatchQueryServerTest::aRefusedClientReadsItsAnswer()
{
    // A head far past the limit, all sent before the server looks: most of it
    // is still unread when the answer goes. Closed with it unread, the
    // connection would be reset and the answer lost.
    const QByteArray head = "GET /seo/walk.js HTTP/1.1\r\nHost: " + ownHost()
        + "\r\nX-Filler: " + QByteArray(256 * 1024, 'a') + "\r\n\r\n";
    Blunt blunt;
    std::atomic<bool> done = false;
    std::thread client([&] {
        blunt = bluntExchange(m_server.port(), head, 300);
        done = true;
    });
    const bool ended = QTest::qWaitFor([&] { return done.load(); }, 10'000);
    client.join();
    QVERIFY(ended);
    QVERIFY2(blunt.received.startsWith("HTTP/1.1 431 "), blunt.received.constData());
    QCOMPARE(blunt.error, 0);
}

// The guiless main creates a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(BatchQueryServerTest)

#include "batch_query_server_test.moc"
