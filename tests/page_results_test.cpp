// What one query page comes to from several readings of its frame: the most
// that the readings of one document showed, and a new document's own.
#include "proof/indexable.h"
#include "service/page_results.h"
#include "support/local_http_server.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

// A reading of the page's document `document` that comes to `outcome`.
service::PageObservation reading(qint64 sequence, const QString &document, proof::Outcome outcome)
{
    proof::Observation observation{.address = "http://127.0.0.1:1/shop.example", .title = "rank"};
    if (outcome == proof::Outcome::linked)
        observation.links.push_back({.href = "http://shop.example/"});
    if (outcome == proof::Outcome::named)
        observation.excerpts.emplace_back("rank of shop.example: 42");
    return {.page = 1,
        .sequence = sequence,
        .document = document,
        .seen = true,
        .observation = observation};
}

} // namespace

Q_DECLARE_METATYPE(QList<proof::Outcome>)

class PageResultsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPageKeepsTheMostItsReadingsShowed_data()
    {
        QTest::addColumn<QStringList>("documents"); // of each reading, in order
        QTest::addColumn<QList<proof::Outcome>>("readings");
        QTest::addColumn<proof::Outcome>("settled");
        using proof::Outcome;
        QTest::newRow("linked, then shown")
            << QStringList{u"a"_s, u"a"_s} << QList{Outcome::linked, Outcome::shown}
            << Outcome::linked;
        QTest::newRow("named, then shown")
            << QStringList{u"a"_s, u"a"_s} << QList{Outcome::named, Outcome::shown}
            << Outcome::named;
        QTest::newRow("linked, then named")
            << QStringList{u"a"_s, u"a"_s} << QList{Outcome::linked, Outcome::named}
            << Outcome::linked;
        QTest::newRow("shown, then linked")
            << QStringList{u"a"_s, u"a"_s} << QList{Outcome::shown, Outcome::linked}
            << Outcome::linked;
        // A redirect: the new document's readings replace the old one's.
        QTest::newRow("linked, then another document that names") << QStringList{u"a"_s,
            u"b"_s} << QList{Outcome::linked, Outcome::named} << Outcome::named;
    }

    void aPageKeepsTheMostItsReadingsShowed()
    {
        QFETCH(QStringList, documents);
        QFETCH(QList<proof::Outcome>, readings);
        QFETCH(proof::Outcome, settled);
        service::PageResults results(500);
        QSignalSpy spy(&results, &service::PageResults::pageSettled);
        results.begin(
            {.unicode = "shop.example", .ascii = "shop.example"}, u"http://127.0.0.1:1"_s);
        results.pageStarted(
            1, QUrl(u"http://127.0.0.1:1/shop.example"_s), u"http://127.0.0.1:1/{domain}"_s);
        for (int i = 0; i < readings.size(); ++i) {
            service::PageObservation observation = reading(i + 1, documents.at(i), readings.at(i));
            observation.last = i + 1 == readings.size();
            results.observed(observation);
        }
        // The program asks for the address again (nothing answers there) before it settles.
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<proof::PageResult>().outcome, settled);
    }

    // A page that linked, asked again through the stand-in host rules, and
    // its host's robots.txt: whether it can be indexed, and why not.
    void aShownPageIsJudged_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("meta"); // its robots meta element, if any
        QTest::addColumn<QString>("canonical");
        QTest::addColumn<QString>("indexable");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("status");
        QTest::newRow("open") << u"http://open.tarnel.test/rank"_s << QString() << QString()
                              << u"yes"_s << QString() << 200;
        QTest::newRow("canonical is itself")
            << u"http://open.tarnel.test/rank"_s << QString()
            << u"http://OPEN.tarnel.test:80/r%61nk"_s << u"yes"_s << QString() << 200;
        QTest::newRow("X-Robots-Tag noindex") << u"http://open.tarnel.test/tagged"_s << QString()
                                              << QString() << u"no"_s << u"noindex"_s << 200;
        QTest::newRow("X-Robots-Tag for one crawler")
            << u"http://open.tarnel.test/bingbot"_s << QString() << QString() << u"yes"_s
            << QString() << 200;
        QTest::newRow("robots meta noindex") << u"http://open.tarnel.test/rank"_s << u"noindex"_s
                                             << QString() << u"no"_s << u"noindex"_s << 200;
        QTest::newRow("robots.txt disallows") << u"http://closed.tarnel.test/rank"_s << QString()
                                              << QString() << u"no"_s << u"robots.txt"_s << 200;
        QTest::newRow("robots.txt 404") << u"http://gone.tarnel.test/rank"_s << QString()
                                        << QString() << u"yes"_s << QString() << 200;
        QTest::newRow("robots.txt 503") << u"http://down.tarnel.test/rank"_s << QString()
                                        << QString() << u"no"_s << u"robots.txt"_s << 200;
        QTest::newRow("canonical elsewhere")
            << u"http://open.tarnel.test/rank?sort=1"_s << QString()
            << u"http://open.tarnel.test/rank"_s << u"no"_s << u"canonical"_s << 200;
        QTest::newRow("error status") << u"http://open.tarnel.test/missing"_s << QString()
                                      << QString() << u"no"_s << u"status"_s << 404;
    }

    void aShownPageIsJudged()
    {
        QFETCH(QString, address);
        QFETCH(QString, meta);
        QFETCH(QString, canonical);
        QFETCH(QString, indexable);
        QFETCH(QString, reason);
        QFETCH(int, status);
        LocalHttpServer server;
        HttpResponse tagged = HttpResponse::titled("rank");
        tagged.headers.append(std::pair<QByteArray, QByteArray>("X-Robots-Tag", "noindex"));
        HttpResponse bingbot = HttpResponse::titled("rank");
        bingbot.headers.append(
            std::pair<QByteArray, QByteArray>("X-Robots-Tag", "bingbot: noindex"));
        server.route("/rank", HttpResponse::titled("rank"));
        server.route("/tagged", tagged);
        server.route("/bingbot", bingbot);
        server.route("/robots.txt", [](const RecordedRequest &request) {
            const QByteArray host = request.header("Host");
            if (host.startsWith("closed."))
                return HttpResponse::text("user-agent: *\ndisallow: /rank\n");
            if (host.startsWith("gone."))
                return HttpResponse{.status = 404};
            if (host.startsWith("down."))
                return HttpResponse{.status = 503};
            return HttpResponse::text("user-agent: *\ndisallow: /private/\n");
        });
        const QByteArray before = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "\"--host-resolver-rules=MAP *.tarnel.test 127.0.0.1:"
                + QByteArray::number(server.port()) + ", MAP * ~NOTFOUND\"");
        service::PageResults results(3000);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", before);
        QSignalSpy spy(&results, &service::PageResults::pageSettled);
        results.begin(
            {.unicode = "shop.example", .ascii = "shop.example"}, u"http://127.0.0.1:1"_s);
        results.pageStarted(1, QUrl(address), u"http://q.example/{domain}"_s);
        service::PageObservation observation = reading(1, u"a"_s, proof::Outcome::linked);
        observation.observation.address = address.toStdString();
        observation.observation.canonical = canonical.toStdString();
        if (!meta.isEmpty())
            observation.observation.robots.push_back({.content = meta.toStdString()});
        observation.last = true;
        results.observed(observation);
        QTRY_COMPARE(spy.size(), 1);
        const proof::Evidence evidence = spy.at(0).at(0).value<proof::PageResult>().evidence;
        QCOMPARE(QString::fromStdString(evidence.indexable), indexable);
        QCOMPARE(QString::fromStdString(evidence.indexReason), reason);
        QCOMPARE(evidence.status, status);
        QVERIFY2(
            evidence.robotsTxt.find("googlebot") != std::string::npos, evidence.robotsTxt.c_str());
        if (reason == u"canonical"_s)
            QCOMPARE(QString::fromStdString(evidence.canonical), canonical);
    }
};

QTEST_GUILESS_MAIN(PageResultsTest)

#include "page_results_test.moc"
