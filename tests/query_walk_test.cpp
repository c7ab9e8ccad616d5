// Walks through one list, run after run, as the program serves them: each
// domain goes on where its last run stopped, also after a restart; pages that
// were not shown three times rest, are passed by with a note, fill a run that
// is short, and wake after 14 days or when the user wakes them. Time is the
// test's own; the walks are fetched from the built-in server on 127.0.0.1.
#include "services/domain_names.h"
#include "services/program_services.h"
#include "text/gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// Seven stand-ins and one line that cannot work.
const QByteArray standIns = "# stand-ins\n"
                            "https://a.test/{domain}\n"
                            "https://b.test/{domain}\n"
                            "https://c.test/{domain}\n"
                            "https://d.test/{domain}\n"
                            "https://e.test/{domain}\n"
                            "https://f.test/{domain}\n"
                            "https://g.test/{domain}\n"
                            "https://hash.test/#A/{domain}\n";

QString line(char host)
{
    return u"https://%1.test/{domain}"_s.arg(QLatin1Char(host));
}

// How a run ends: with `requested` >= 0, its walk's frames requested that
// many pages before it ended, and those settle as the run's results do.
struct Ending {
    ui::RunOutcome outcome = ui::RunOutcome::completed;
    int requested = -1;
};

} // namespace

class QueryWalkTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_config = std::make_unique<QTemporaryDir>();
        m_state = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
        writeList(standIns);
        m_now = QDateTime::currentDateTimeUtc();
        startServices();
    }

    void cleanup() { m_services.reset(); }

    void runsOfOneDomainGoOnWhereTheLastStopped()
    {
        QCOMPARE(walk(u"shop.test"_s), u"abc"_s);
        QCOMPARE(walk(u"shop.test"_s), u"def"_s);
        QCOMPARE(walk(u"shop.test"_s), u"gab"_s);
        // The place is kept in the history, for the program's next start.
        QVERIFY(m_services->history().flush(10000));
        startServices();
        QTRY_VERIFY(m_services->history().isReady());
        QCOMPARE(walk(u"Shop.test"_s), u"cde"_s);
        QCOMPARE(walk(u"shop.test"_s, 10), u"fgabcdefga"_s);
    }

    // A run that stops early moves the place by the pages it requested, so
    // that the lines it never reached come first in the next run; one that ran
    // to its end moves it by its whole walk, whatever it requested.
    void theListMovesByThePagesAStoppedRunRequested_data()
    {
        QTest::addColumn<ui::RunOutcome>("outcome");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QString>("next");
        QTest::newRow("cancelled after 2 of 3") << ui::RunOutcome::cancelled << 2 << u"cde"_s;
        QTest::newRow("failed after 1") << ui::RunOutcome::failed << 1 << u"bcd"_s;
        QTest::newRow("cancelled before any") << ui::RunOutcome::cancelled << 0 << u"abc"_s;
        QTest::newRow("cancelled after all") << ui::RunOutcome::cancelled << 3 << u"def"_s;
        QTest::newRow("completed after 1") << ui::RunOutcome::completed << 1 << u"def"_s;
    }
    void theListMovesByThePagesAStoppedRunRequested()
    {
        QFETCH(ui::RunOutcome, outcome);
        QFETCH(int, requested);
        QFETCH(QString, next);
        QCOMPARE(
            walk(u"shop.test"_s, 3, {}, {.outcome = outcome, .requested = requested}), u"abc"_s);
        QCOMPARE(walk(u"shop.test"_s), next);
    }

    // Round the end of the list, and kept for the program's next start.
    void aStoppedRunsPlaceGoesRoundAndIsKept()
    {
        QCOMPARE(walk(u"shop.test"_s, 5), u"abcde"_s);
        QCOMPARE(
            walk(u"shop.test"_s, 4, {}, {.outcome = ui::RunOutcome::cancelled, .requested = 3}),
            u"fgab"_s);
        QVERIFY(m_services->history().flush(10000));
        startServices();
        QTRY_VERIFY(m_services->history().isReady());
        QCOMPARE(walk(u"shop.test"_s), u"bcd"_s);
    }

    // Lines added above the place, or the line before it removed: the next
    // run starts at the line it would have, also after a restart, not at the
    // number it had.
    void anEditedListGoesOnFromTheLineNotItsNumber()
    {
        QCOMPARE(walk(u"shop.test"_s), u"abc"_s);
        writeList("https://x.test/{domain}\nhttps://y.test/{domain}\n" + standIns);
        QVERIFY(m_services->history().flush(10000));
        startServices();
        QTRY_VERIFY(m_services->history().isReady());
        QCOMPARE(walk(u"shop.test"_s), u"def"_s);
        writeList("https://a.test/{domain}\nhttps://g.test/{domain}\nhttps://h.test/{domain}\n");
        QCOMPARE(walk(u"shop.test"_s), u"gha"_s);
    }

    void twoDomainsKeepTheirOwnPlaces()
    {
        QCOMPARE(walk(u"one.test"_s), u"abc"_s);
        QCOMPARE(walk(u"two.test"_s), u"abc"_s);
        QCOMPARE(walk(u"one.test"_s), u"def"_s);
        QCOMPARE(walk(u"one.test"_s), u"gab"_s);
        QCOMPARE(walk(u"two.test"_s), u"def"_s);
    }

    void aPageNotShownThreeTimesRestsAndWakesAfterFourteenDays()
    {
        // Three domains' first runs, b not shown in each: any domain counts.
        for (const QString &domain : {u"p.test"_s, u"q.test"_s, u"r.test"_s}) {
            QCOMPARE(walk(domain, 3, {{u'b', proof::Outcome::notShown}}), u"abc"_s);
        }
        QTRY_VERIFY(restingUntil('b').isValid());
        QVERIFY(restingUntil('b') > m_now.addDays(13));

        m_now = m_now.addSecs(3600);
        QCOMPARE(walk(u"s.test"_s), u"acd"_s);
        QVERIFY(lastRunRecord().contains("https://b.test/{domain} skipped: resting until "));

        m_now = m_now.addDays(14);
        QCOMPARE(walk(u"t.test"_s), u"abc"_s);
    }

    void aPageShownBreaksTheRunOfFailures()
    {
        const proof::Outcome outcomes[]
            = {proof::Outcome::notShown, proof::Outcome::notShown, proof::Outcome::shown,
                proof::Outcome::notShown, proof::Outcome::notShown, proof::Outcome::unknown};
        int run = 0;
        for (const proof::Outcome outcome : outcomes)
            QCOMPARE(walk(u"x%1.test"_s.arg(++run), 3, {{u'b', outcome}}), u"abc"_s);
        QCOMPARE(walk(u"fresh.test"_s), u"abc"_s);
        QVERIFY(!restingUntil('b').isValid());
    }

    void aUserWakesARestingPage()
    {
        for (const QString &domain : {u"p.test"_s, u"q.test"_s, u"r.test"_s})
            walk(domain, 3, {{u'b', proof::Outcome::notShown}});
        QTRY_VERIFY(restingUntil('b').isValid());
        QCOMPARE(walk(u"s.test"_s), u"acd"_s);

        m_services->history().wakeTemplate(line('b'));
        QTRY_VERIFY(!restingUntil('b').isValid());
        // Tried once, not shown again: it rests again at once.
        QCOMPARE(walk(u"u.test"_s, 3, {{u'b', proof::Outcome::notShown}}), u"abc"_s);
        QTRY_VERIFY(restingUntil('b').isValid());
        QCOMPARE(walk(u"w.test"_s), u"acd"_s);
    }

    // A line whose page robots.txt kept out twice can never count: passed by
    // with a note in the run, for good, until a user wakes it.
    void aLineThatCanNeverCountIsPassedByUntilWoken()
    {
        m_unindexable = {{u'b', "robots.txt"}};
        for (const QString &domain : {u"p.test"_s, u"q.test"_s})
            QCOMPARE(walk(domain, 3, {{u'b', proof::Outcome::linked}}), u"abc"_s);
        m_unindexable.clear();
        QCOMPARE(walk(u"s.test"_s), u"acd"_s);
        QVERIFY(lastRunRecord().contains("https://b.test/{domain} skipped: can never count: "
                                         "robots.txt keeps every crawler out"));
        m_now = m_now.addYears(1);
        QCOMPARE(walk(u"t.test"_s), u"acd"_s);

        m_services->history().wakeTemplate(line('b'));
        QTRY_VERIFY(m_services->history().templateStates().value(line('b')).wokenAt.isValid());
        QCOMPARE(walk(u"w.test"_s), u"abc"_s);
    }

    void aShortRunIsFilledWithThePagesTriedLongestAgo()
    {
        writeList("https://a.test/{domain}\nhttps://b.test/{domain}\n"
                  "https://c.test/{domain}\nhttps://d.test/{domain}\n");
        // a fails three times, then c; runs of two pass a by.
        for (const QString &domain : {u"a1.test"_s, u"a2.test"_s, u"a3.test"_s})
            QCOMPARE(walk(domain, 3, {{u'a', proof::Outcome::notShown}}), u"abc"_s);
        for (const QString &domain : {u"c1.test"_s, u"c2.test"_s, u"c3.test"_s})
            QCOMPARE(walk(domain, 2, {{u'c', proof::Outcome::notShown}}), u"bc"_s);
        QTRY_VERIFY(restingUntil('a').isValid() && restingUntil('c').isValid());

        // Two lines awake for three pages: a, tried longest ago, makes up the third.
        QCOMPARE(walk(u"short.test"_s), u"bda"_s);
        const QByteArray record = lastRunRecord();
        QVERIFY(record.contains("https://c.test/{domain} skipped: resting until "));
        QVERIFY(!record.contains("https://a.test/{domain} skipped"));
        QVERIFY(record.contains("https://a.test/{domain} taken while resting"));
    }

    void anotherProgramOnTheSameHistoryCounts()
    {
        QCOMPARE(walk(u"shop.test"_s), u"abc"_s);
        // A second program at once, as a command-line run beside the window.
        std::unique_ptr<services::ProgramServices> first = std::move(m_services);
        startServices();
        QTRY_VERIFY(m_services->history().isReady());
        QCOMPARE(walk(u"shop.test"_s), u"def"_s);
        for (const QString &domain : {u"p.test"_s, u"q.test"_s, u"r.test"_s})
            walk(domain, 3, {{u'b', proof::Outcome::notShown}});
        std::swap(first, m_services);
        QCOMPARE(walk(u"shop.test"_s), u"gac"_s);
    }

    void aLineWithTheDomainAfterTheHashIsSkippedWithANote()
    {
        QCOMPARE(walk(u"shop.test"_s, 7), u"abcdefg"_s);
        QVERIFY(
            lastRunRecord().contains("line 9 skipped ({domain} after '#' never reaches the site): "
                                     "https://hash.test/#A/{domain}"));
    }

private:
    void startServices()
    {
        m_services.reset();
        m_services = std::make_unique<services::ProgramServices>("");
        m_services->setClock([this] { return m_now; });
        QTRY_VERIFY(m_services->server().isListening());
    }
    void writeList(const QByteArray &text)
    {
        const QString path = m_config->filePath(u"tarnel/query-pages.txt"_s);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    QDateTime restingUntil(char host) const
    {
        return m_services->history().templateStates().value(line(host)).restingUntil;
    }
    // The record from the last run's start on.
    QByteArray lastRunRecord() const
    {
        if (!m_services->record().drain())
            return {};
        QFile file(m_state->filePath(u"tarnel/runs.csv"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray text = file.readAll();
        return text.mid(text.lastIndexOf(",start,"));
    }

    // One run of `count` pages for `domain`, as the window starts it; the
    // pages' outcomes by their hosts' first letters, "shown" where none is
    // given. The hosts' letters, in order.
    QString walk(const QString &domain, int count = 3,
        const QHash<QChar, proof::Outcome> &outcomes = {}, const Ending &ending = {})
    {
        services::ProgramServices &services = *m_services;
        if (services.batchQueryService().problem != ui::ServiceProblem::none)
            return u"refused"_s;
        // The history's second look, while the pane would load the walk.
        services.history().flush(10000);
        QCoreApplication::processEvents();
        const QString address = u"http://%1/seo/seo.asp?url=%2/&page=%3&auto=yes&ttime=15"_s
                                    .arg(services.server().host(), domain)
                                    .arg(count);
        QByteArray pass;
        const QMetaObject::Connection armed
            = connect(&services, &services::ProgramServices::frameObserverChanged, this,
                [&pass](const service::WalkSettings &settings) { pass = settings.walkPass; });
        services.recordRunStart(*services::checkDomain(domain).domain, text::toGbk(address));
        disconnect(armed);

        // As the pane asks: with the run's pass.
        QNetworkAccessManager network;
        QNetworkRequest request{QUrl(address)};
        request.setRawHeader("X-Tarnel-Walk", pass);
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(10000))
            return u"no answer"_s;
        const QByteArray html = reply->readAll();
        const QByteArray open = R"(<script type="application/json" id="walk-data">)";
        const qsizetype from = html.indexOf(open) + open.size();
        const QJsonArray pages
            = QJsonDocument::fromJson(html.mid(from, html.indexOf("</script>", from) - from))
                  .object()
                  .value(u"pages"_s)
                  .toArray();
        QString hosts;
        if (ending.requested >= 0) {
            const QUrl initiator(u"http://%1/"_s.arg(services.server().host()));
            for (qsizetype i = 0; i < pages.size(); ++i) {
                const QUrl page(pages.at(i).toString());
                hosts += page.host().front();
                if (i < ending.requested)
                    services.frameRequested(page, initiator);
            }
            QSignalSpy ended(&services, &services::ProgramServices::runEnded);
            services.recordRunEnd(ending.outcome, {});
            if (!ended.wait(10000))
                return u"no end"_s;
            services.history().flush(10000);
            return hosts;
        }
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const QUrl page(pages.at(i).toString());
            const QChar letter = page.host().front();
            hosts += letter;
            proof::PageResult result;
            result.page = int(i + 1);
            result.address = page.toString().toStdString();
            result.outcome = outcomes.value(letter, proof::Outcome::shown);
            if (const auto reason = m_unindexable.constFind(letter);
                reason != m_unindexable.cend()) {
                result.evidence.indexable = "no";
                result.evidence.indexReason = *reason;
            }
            services.notePageResult(result);
        }
        services.recordRunEnd(ui::RunOutcome::completed, {});
        // The history has taken the visits before the next run starts.
        services.history().flush(10000);
        QTest::qWait(20);
        return hosts;
    }

    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QTemporaryDir> m_state;
    std::unique_ptr<services::ProgramServices> m_services;
    QDateTime m_now;
    QHash<QChar, std::string> m_unindexable; // the lines whose pages cannot be indexed, and why
};

QTEST_GUILESS_MAIN(QueryWalkTest)

#include "query_walk_test.moc"
