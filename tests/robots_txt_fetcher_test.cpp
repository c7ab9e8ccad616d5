// Each host's robots.txt as the program fetches it: through the engine's
// host rules to a local stand-in, what each kind of answer means, at most
// five redirects and 500 KiB, and once a host in seven days by the clock given.
#include "service/page_probe.h"
#include "service/robots_txt_fetcher.h"
#include "support/local_http_server.h"

#include <QTest>

#include <optional>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;
using proof::RobotsAccess;

// addColumn and QFETCH carry the value through Qt's meta-type system. The macro has to stand
// outside any namespace, with the type's full name.
Q_DECLARE_METATYPE(tarnel::proof::RobotsAccess)

class RobotsTxtFetcherTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void answersMean_data();
    void answersMean();
    void fetchesOnceAHostInSevenDays();
    void asksItsMemoryFirst();
    void aHostDownIsAskedAgainAfterADay_data();
    void aHostDownIsAskedAgainAfterADay();

private:
    service::HostRules rules() const;
    std::optional<proof::RobotsTxtCopy> lookUp(
        service::RobotsTxtFetcher &fetcher, const std::string &origin);

    // One server serves all the tests and its request log runs on from one to the next, so a test
    // that counts requests clears the log first.
    LocalHttpServer m_server;
    // Tests that let time pass move a copy of this, so each starts from the same noon.
    QDateTime m_now = QDateTime(QDate(2027, 3, 1), QTime(12, 0), Qt::UTC);
};

void RobotsTxtFetcherTest::initTestCase()
{
    // The rule begins some 600 KiB in, behind one long comment line, so a reader that stops at 500
    // KiB sees the group but not its disallow.
    const QByteArray big = "user-agent: *\n" + QByteArray(600 * 1024, '#') + "\ndisallow: /\n";
    m_server.route("/robots.txt", [big](const RecordedRequest &request) {
        const QByteArray host = request.header("Host");
        // The test's host names lead to this one server, so the first label of the Host header
        // picks the answer: "ok.tarnel.test" gives "ok".
        const QByteArray name = host.left(host.indexOf('.'));
        if (name == "ok")
            return HttpResponse::text("user-agent: *\ndisallow: /private/\n");
        if (name == "gone")
            return HttpResponse{.status = 404, .body = "not here"};
        if (name == "down")
            return HttpResponse{.status = 503, .body = "later"};
        if (name == "big")
            return HttpResponse::text(big);
        // hopN: N redirects before the file.
        if (name.startsWith("hop")) {
            // "hop5" redirects to hop4, and so on down to hop0, which serves the file: five
            // redirects, then a 200.
            const int hops = name.mid(3).toInt();
            if (hops == 0)
                return HttpResponse::text("user-agent: *\ndisallow: /\n");
            return HttpResponse::redirect(
                "http://hop" + QByteArray::number(hops - 1) + ".tarnel.test/robots.txt", 301);
        }
        return HttpResponse{.status = 500};
    });
}

service::HostRules RobotsTxtFetcherTest::rules() const
{
    // The refused name stands before the wildcard that also fits it, and goes to port 1 so that
    // the connection fails rather than reaching the server. Other names outside tarnel.test do not
    // resolve.
    return service::HostRules(
        u"MAP refused.tarnel.test 127.0.0.1:1, MAP *.tarnel.test "
        u"127.0.0.1:%1, MAP * ~NOTFOUND, EXCLUDE 127.0.0.*"_s.arg(m_server.port()));
}

std::optional<proof::RobotsTxtCopy> RobotsTxtFetcherTest::lookUp(
    service::RobotsTxtFetcher &fetcher, const std::string &origin)
{
    std::optional<proof::RobotsTxtCopy> copy;
    // The wait copes with an answer given within the call or later from the event loop, which
    // qWaitFor runs. Its 7000 ms outlast the 5000 given to the fetcher; with no answer by then the
    // result is empty.
    fetcher.lookUp(origin, 5000, [&](const proof::RobotsTxtCopy &answer) { copy = answer; });
    (void)QTest::qWaitFor([&] { return copy.has_value(); }, 7000);
    return copy;
}

void RobotsTxtFetcherTest::answersMean_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<RobotsAccess>("access");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("privateAllowed"); // /private/x for googlebot
    QTest::newRow("rules") << u"ok"_s << RobotsAccess::rules << 200 << false;
    QTest::newRow("404 allows all") << u"gone"_s << RobotsAccess::allowAll << 404 << true;
    QTest::newRow("503 disallows all") << u"down"_s << RobotsAccess::disallowAll << 503 << false;
    QTest::newRow("unreachable disallows all")
        << u"refused"_s << RobotsAccess::disallowAll << 0 << false;
    QTest::newRow("five redirects followed") << u"hop5"_s << RobotsAccess::rules << 200 << false;
    // The sixth redirect is not followed, so the status stays that of a redirect, and hop0's
    // disallow is not read.
    QTest::newRow("six redirects: unavailable")
        << u"hop6"_s << RobotsAccess::allowAll << 301 << true;
    QTest::newRow("500 KiB read, no more") << u"big"_s << RobotsAccess::rules << 200 << true;
}

void RobotsTxtFetcherTest::answersMean()
{
    QFETCH(QString, host);
    QFETCH(RobotsAccess, access);
    QFETCH(int, status);
    QFETCH(bool, privateAllowed);
    // A new fetcher for each row, so no row is answered from a copy another one fetched.
    service::PageProbe probe(rules());
    service::RobotsTxtFetcher fetcher(probe);
    fetcher.setClock([this] { return m_now; });
    const std::string origin = "http://" + host.toStdString() + ".tarnel.test";
    const std::optional<proof::RobotsTxtCopy> copy = lookUp(fetcher, origin);
    QVERIFY(copy);
    QCOMPARE(copy->access, access);
    QCOMPARE(copy->status, status);
    // The origin asked for, even when redirects ended at another host: hop5's copy is not filed
    // under hop0.
    QCOMPARE(copy->origin, origin);
    QCOMPARE(copy->fetchedAtMs, m_now.toMSecsSinceEpoch());
    QVERIFY(copy->body.size() <= proof::robotsTxtLargest);
    if (host == u"big"_s)
        QCOMPARE(copy->body.size(), proof::robotsTxtLargest);
    QCOMPARE(proof::robotsTxtAllows(*copy, origin + "/private/x").at(0), privateAllowed);
}

void RobotsTxtFetcherTest::fetchesOnceAHostInSevenDays()
{
    service::PageProbe probe(rules());
    service::RobotsTxtFetcher fetcher(probe);
    QDateTime now = m_now;
    fetcher.setClock([&now] { return now; });
    QList<proof::RobotsTxtCopy> kept;
    // With no recall, the copy used again on day six can only be the fetcher's own.
    fetcher.setMemory(
        {.recall = {}, .keep = [&](const proof::RobotsTxtCopy &copy) { kept.append(copy); }});
    m_server.clearLog();
    // Two at once: one request.
    int answered = 0;
    fetcher.lookUp("http://ok.tarnel.test", 5000, [&](const auto &) { ++answered; });
    fetcher.lookUp("http://ok.tarnel.test", 5000, [&](const auto &) { ++answered; });
    QTRY_COMPARE(answered, 2);
    now = now.addDays(6);
    QVERIFY(lookUp(fetcher, "http://ok.tarnel.test"));
    QCOMPARE(m_server.countFor("/robots.txt"), 1);
    QCOMPARE(kept.size(), 1);
    // Seven days to the millisecond after the fetch: at that age the copy no longer serves, and
    // the new one carries the new time.
    now = now.addDays(1);
    QCOMPARE(lookUp(fetcher, "http://ok.tarnel.test")->fetchedAtMs, now.toMSecsSinceEpoch());
    QCOMPARE(m_server.countFor("/robots.txt"), 2);
    QCOMPARE(kept.size(), 2);
}

void RobotsTxtFetcherTest::asksItsMemoryFirst()
{
    service::PageProbe probe(rules());
    service::RobotsTxtFetcher fetcher(probe);
    fetcher.setClock([this] { return m_now; });
    // It differs from what the server would say for ok, a 200 with rules, so a 404 shows that the
    // memory answered.
    const proof::RobotsTxtCopy remembered{.origin = "http://ok.tarnel.test",
        .fetchedAtMs = m_now.addDays(-1).toMSecsSinceEpoch(),
        .access = RobotsAccess::allowAll,
        .status = 404};
    fetcher.setMemory({.recall = [&](const std::string &origin) {
        return origin == remembered.origin ? std::optional(remembered) : std::nullopt;
    }});
    m_server.clearLog();
    QCOMPARE(lookUp(fetcher, "http://ok.tarnel.test")->status, 404);
    QCOMPARE(m_server.countFor("/robots.txt"), 0);
    // Another host's copy is not there: fetched.
    QCOMPARE(lookUp(fetcher, "http://gone.tarnel.test")->status, 404);
    // Both copies have status 404, so the request count is what shows that this one was fetched.
    QCOMPARE(m_server.countFor("/robots.txt"), 1);
}

void RobotsTxtFetcherTest::aHostDownIsAskedAgainAfterADay_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("remembered"); // the first copy from the history, not fetched
    QTest::newRow("503") << u"down"_s << false;
    QTest::newRow("unreachable") << u"refused"_s << false;
    QTest::newRow("503 remembered") << u"down"_s << true;
}

// A copy that keeps everything out because the host did not answer stands
// for a day, not a week: its next visit after that asks again.
void RobotsTxtFetcherTest::aHostDownIsAskedAgainAfterADay()
{
    QFETCH(QString, host);
    QFETCH(bool, remembered);
    const std::string origin = "http://" + host.toStdString() + ".tarnel.test";
    service::PageProbe probe(rules());
    service::RobotsTxtFetcher fetcher(probe);
    QDateTime now = m_now;
    fetcher.setClock([&now] { return now; });
    QList<proof::RobotsTxtCopy> kept;
    const proof::RobotsTxtCopy old{.origin = origin,
        .fetchedAtMs = m_now.toMSecsSinceEpoch(),
        .access = RobotsAccess::disallowAll,
        .status = 503};
    // The old copy is offered at each recall, whatever its age, so the fetcher has to judge the
    // age itself.
    fetcher.setMemory({.recall
        = [&](const std::string &) { return remembered ? std::optional(old) : std::nullopt; },
        .keep = [&](const proof::RobotsTxtCopy &copy) { kept.append(copy); }});
    QCOMPARE(lookUp(fetcher, origin)->access, RobotsAccess::disallowAll);
    // A copy from the memory is not handed back to it; only a fetched one is kept.
    QCOMPARE(kept.size(), remembered ? 0 : 1);
    now = now.addSecs(23 * 3600);
    QCOMPARE(lookUp(fetcher, origin)->fetchedAtMs, m_now.toMSecsSinceEpoch());
    QCOMPARE(kept.size(), remembered ? 0 : 1);
    // A day counted from the fetch, not from the look-up at 23 hours: using a copy does not
    // lengthen its life.
    now = m_now.addDays(1);
    QCOMPARE(lookUp(fetcher, origin)->fetchedAtMs, now.toMSecsSinceEpoch());
    QCOMPARE(kept.size(), remembered ? 1 : 2);
}

// The look-ups need a running event loop but no GUI, which is what this main sets up.
QTEST_GUILESS_MAIN(RobotsTxtFetcherTest)

#include "robots_txt_fetcher_test.moc"
