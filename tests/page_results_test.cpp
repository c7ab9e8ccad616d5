// What one query page comes to from several readings of its frame: the most
// that the readings of one document showed, and a new document's own.
#include "service/page_results.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarnel;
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
};

QTEST_GUILESS_MAIN(PageResultsTest)

#include "page_results_test.moc"
