// The history's reader on small databases written through the real writer:
// what each read returns, in which order, and the counts by the one rule the
// runs' summary uses.
#include "history/history_reader.h"
#include "history/history_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// A fixed UTC moment that the tests count from: runs lie whole days after it and pages whole
// seconds, so an expected time can be written out exactly and no result hangs on the clock.
const QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);

// The tests fill this by position, so the order of the fields is part of its use:
// {Outcome::linked, "", "noindex nofollow"} leaves rel empty and sets robots. A new field belongs
// at the end.
struct Page {
    proof::Outcome outcome = proof::Outcome::shown;
    std::string rel = {};
    std::string robots = {};
    std::string indexable = {};
};

proof::PageResult pageResult(int k, const Page &page, const QString &domain = u"example.com"_s)
{
    proof::PageResult result;
    result.page = k;
    const std::string host = "https://q" + std::to_string(k) + ".test/";
    result.queryTemplate = host + "{domain}";
    result.address = host + domain.toStdString();
    result.outcome = page.outcome;
    // A link target goes with the linked outcome alone. The rel and robots words below are kept
    // for any outcome, so a case can give a named page a nofollow and see what is made of it.
    if (page.outcome == proof::Outcome::linked)
        result.evidence.linkHref = "http://" + domain.toStdString() + "/";
    result.evidence.linkRel = page.rel;
    result.evidence.robots = page.robots;
    result.evidence.indexable = page.indexable;
    // A result has either a reason or a shown address, not both. The test of a run's pages relies
    // on this when it expects an empty shownAddress beside "framing refused".
    if (page.outcome == proof::Outcome::notShown)
        result.evidence.reason = "framing refused";
    else
        result.evidence.shownAddress = result.address;
    return result;
}

// The history's own writer, on this thread, as the store's thread runs it.
class Seeder final {
public:
    // The count is raised before it is put in the text, so the first Seeder of the process passes
    // reader-test-seed-1, the next reader-test-seed-2, and no two writers share a name.
    explicit Seeder(const QString &path)
        : m_writer(path, u"reader-test-seed-%1"_s.arg(++seeders))
    {
        m_writer.open();
    }
    ~Seeder() { m_writer.close(); }
    Seeder(const Seeder &) = delete;
    Seeder &operator=(const Seeder &) = delete;

    // Writes a whole run and returns its number, counted from 1 for each Seeder. On a fresh file
    // the tests find the same numbers as the rows' ids, so they can name runs as 1, 2, 3 in the
    // order they were written.
    int run(const QString &domain, const QDateTime &at, const QList<Page> &pages = {},
        const QString &end = u"completed"_s)
    {
        const int number = ++m_runs;
        m_writer.startRun(
            number, {.time = at, .domain = domain, .speed = 15, .service = u"built-in"_s});
        // Pages are numbered from 1 while the list starts at 0. With two pages they are stamped
        // one and two seconds after the start, and the run ends at three, so times within a run
        // always rise.
        for (int k = 1; k <= pages.size(); ++k)
            m_writer.addPage(number, pageResult(k, pages.at(k - 1), domain), at.addSecs(k));
        // An empty end leaves the run open, as if the program were still walking its list.
        if (!end.isEmpty())
            m_writer.endRun(
                number, {.time = at.addSecs(pages.size() + 1), .outcome = end, .reason = u"why"_s});
        return number;
    }

    // For what run() cannot express: pages that arrive out of order, rests and wakings, and
    // imported links.
    history::HistoryWriter &writer() { return m_writer; }

private:
    static inline int seeders = 0;
    history::HistoryWriter m_writer;
    int m_runs = 0;
};

// Keeps the order of the rows, so one comparison checks both which runs were returned and how they
// were sorted.
std::vector<qint64> idsOf(const QList<history::RunRow> &runs)
{
    std::vector<qint64> ids;
    for (const history::RunRow &run : runs)
        ids.push_back(run.id);
    return ids;
}

// A database of the current schema, the writer and a reader open on it.
class HistoryReaderTest : public ::testing::Test {
protected:
    // The seeder comes before the reader because the writer makes the file and the reader does
    // not: opened the other way round, the reader would find nothing there and the assertion on
    // open() would fail.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_seeder = std::make_unique<Seeder>(m_path);
        m_reader = std::make_unique<history::HistoryReader>(m_path);
        ASSERT_EQ(m_reader->open(), QString());
    }

    // The order of these members matters twice. m_path is computed from m_folder, so the folder
    // must come first; and since members go in reverse order, the reader and then the writer let
    // go of the file before the folder is deleted.
    QTemporaryDir m_folder;
    QString m_path = m_folder.filePath(u"history.sqlite"_s);
    std::unique_ptr<Seeder> m_seeder;
    std::unique_ptr<history::HistoryReader> m_reader;
};

using proof::Outcome;

// The pages of one run and the nofollow count expected of them. The name becomes part of the
// test's name, where GoogleTest takes letters, digits and underscores.
struct CountsCase {
    const char *name;
    QList<Page> pages;
    int nofollow; // -1: whatever proof::RunCounts says
};

class RunCounts : public HistoryReaderTest, public ::testing::WithParamInterface<CountsCase> { };

// A run's counts are what proof::RunCounts makes of its pages.
TEST_P(RunCounts, AreTheSummaryCountsOfItsPages)
{
    const CountsCase &c = GetParam();
    // The run is stored as Example.COM while the expected pages below are built for example.com,
    // so the comparison also shows that the domain's spelling has no part in the counts.
    m_seeder->run(u"Example.COM"_s, start, c.pages);
    const QList<history::RunRow> runs = m_reader->runs(10);
    ASSERT_EQ(runs.size(), 1);
    // Built with the same class the summary uses instead of by hand, so a change of the rule moves
    // both sides together and the test still holds the reader to it.
    proof::RunCounts expected;
    for (int k = 1; k <= c.pages.size(); ++k)
        expected.add(pageResult(k, c.pages.at(k - 1)));
    // The history keeps no count of pages not shown or unknown.
    expected.notShown = expected.unknown = expected.indexable = 0;
    EXPECT_EQ(runs.at(0).counts, expected);
    // A check that does not lean on RunCounts: each_outcome_once must give 5 requested, with the
    // page not shown and the unknown one among them.
    EXPECT_EQ(runs.at(0).counts.requested, c.pages.size());
    // The written numbers pin down the plain cases. For instance both_one_link says nofollow in
    // rel and in robots, yet it is one link and counts 1, not 2.
    if (c.nofollow >= 0) {
        EXPECT_EQ(runs.at(0).counts.nofollow, c.nofollow);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, RunCounts,
    ::testing::Values(CountsCase{"no_pages", {}, 0},
        CountsCase{"each_outcome_once",
            {{Outcome::linked}, {Outcome::named}, {Outcome::shown}, {Outcome::notShown},
                {Outcome::unknown}},
            0},
        CountsCase{"rel_nofollow", {{Outcome::linked, "nofollow"}}, 1},
        CountsCase{"robots_nofollow", {{Outcome::linked, "", "noindex nofollow"}}, 1},
        CountsCase{"both_one_link", {{Outcome::linked, "nofollow", "nofollow"}}, 1},
        CountsCase{"a_named_pages_robots", {{Outcome::named, "", "nofollow"}}, 0},
        // Which other rel words count is the summary's rule.
        CountsCase{"other_rel_words",
            {{Outcome::linked, "ugc"}, {Outcome::linked, "sponsored"},
                {Outcome::linked, "nofollow ugc"}},
            -1}),
    [](const ::testing::TestParamInfo<CountsCase> &info) { return std::string(info.param.name); });

struct SightingCase {
    const char *name;
    Page page;
};

class SightingNofollow : public HistoryReaderTest,
                         public ::testing::WithParamInterface<SightingCase> { };

// A sighting's nofollow is the rule of the run's counts, over its latest words.
TEST_P(SightingNofollow, IsTheRunCountsRule)
{
    const Page &page = GetParam().page;
    m_seeder->run(u"example.com"_s, start, {page});
    const QList<history::SightingRow> pages = m_reader->sightings(u"example.com"_s);
    ASSERT_EQ(pages.size(), 1);
    proof::RunCounts counts;
    // The rule is asked as though the page had linked, whatever its real outcome. That matters for
    // named_robots_nofollow: RunCounts counts 0 for a named page, but the sighting still reports
    // the nofollow in its words.
    counts.add(pageResult(1, {Outcome::linked, page.rel, page.robots}));
    EXPECT_EQ(pages.at(0).nofollow, counts.nofollow == 1);
    // A second check on the plain words, apart from RunCounts. A nofollow in rel or robots must
    // give true; no rel and no such robots word, as in robots_noindex, must give false. For ugc
    // and sponsored neither branch applies, and the comparison above decides alone.
    const bool saysNofollow
        = page.rel == "nofollow" || page.robots.find("nofollow") != std::string::npos;
    if (saysNofollow) {
        EXPECT_TRUE(pages.at(0).nofollow);
    } else if (page.rel.empty()) {
        EXPECT_FALSE(pages.at(0).nofollow);
    }
}

INSTANTIATE_TEST_SUITE_P(Words, SightingNofollow,
    ::testing::Values(SightingCase{"followed", {Outcome::linked}},
        SightingCase{"rel_nofollow", {Outcome::linked, "nofollow"}},
        SightingCase{"robots_nofollow", {Outcome::linked, "", "noindex nofollow"}},
        SightingCase{"robots_noindex", {Outcome::linked, "", "noindex"}},
        SightingCase{"rel_ugc", {Outcome::linked, "ugc"}},
        SightingCase{"rel_sponsored", {Outcome::linked, "sponsored"}},
        SightingCase{"named_robots_nofollow", {Outcome::named, "", "nofollow"}}),
    [](const ::testing::TestParamInfo<SightingCase> &info) {
        return std::string(info.param.name);
    });

TEST_F(HistoryReaderTest, ARunAsItWasStartedAndEnded)
{
    m_seeder->run(u"Example.COM"_s, start, {{Outcome::linked}}, u"cancelled"_s);
    // The last empty argument is the end, so endRun is not called for this run. It is the newer of
    // the two and comes first in the list, which is why the ended run is read at index 1.
    m_seeder->run(u"b.test"_s, start.addDays(1), {}, {});
    const QList<history::RunRow> runs = m_reader->runs(10);
    ASSERT_EQ(runs.size(), 2);
    const history::RunRow &ended = runs.at(1);
    EXPECT_EQ(ended.started, start);
    // Given as Example.COM and kept in lower case, so that one domain typed in two ways has one
    // history.
    EXPECT_EQ(ended.domain, u"example.com"_s);
    EXPECT_EQ(ended.speed, 15);
    EXPECT_EQ(ended.service, u"built-in"_s);
    EXPECT_EQ(ended.end, u"cancelled"_s);
    EXPECT_EQ(ended.reason, u"why"_s);
    EXPECT_EQ(runs.at(0).end, QString()); // not ended
    EXPECT_EQ(runs.at(0).reason, QString());
}

// Newest first, runs of one time by their number; reading on after the last
// row read gives each run once, whatever was written meanwhile.
TEST_F(HistoryReaderTest, RunsReadOnAfterTheLast)
{
    // The runs get the numbers 1 to 5. Sorted by day, 5 is newest; 4 and 2 share a day, so the
    // higher number goes first; then 3 and 1.
    for (const int day : {0, 2, 1, 2, 3})
        m_seeder->run(u"a.test"_s, start.addDays(day));
    const QList<history::RunRow> whole = m_reader->runs(10);
    EXPECT_EQ(idsOf(whole), (std::vector<qint64>{5, 4, 2, 3, 1}));

    // Read in twos, the rows come as 5 4, then 2 3, then 1. The first break falls between two runs
    // of the same time, so a place kept by time alone would drop run 2 or give run 4 again.
    QList<history::RunRow> read = m_reader->runs(2);
    // Written between two reads on purpose. A place kept as a number of rows would shift by one
    // here and repeat run 4; the last row read stays where it is.
    m_seeder->run(u"a.test"_s, start.addDays(9)); // newer than all
    // The address of the last row is taken anew for every read, because append may move the list's
    // rows. An empty answer ends the loop.
    for (QList<history::RunRow> more = m_reader->runs(2, &read.last()); !more.isEmpty();
         more = m_reader->runs(2, &read.last()))
        read.append(more);
    EXPECT_EQ(idsOf(read), idsOf(whole));
    EXPECT_EQ(idsOf(m_reader->runs(1)), std::vector<qint64>{6});
}

TEST_F(HistoryReaderTest, ARunsPagesInTheWalksOrder)
{
    // Started without pages and left open, so that the pages can be given below in an order of the
    // test's choosing: 3, 1, 2.
    const int run = m_seeder->run(u"example.com"_s, start, {}, {});
    // Pages come as they settle, not in their order.
    m_seeder->writer().addPage(
        run, pageResult(3, {Outcome::linked, "nofollow", "noindex"}), start.addSecs(9));
    m_seeder->writer().addPage(run, pageResult(1, {Outcome::notShown}), start.addSecs(10));
    m_seeder->writer().addPage(run, pageResult(2, {Outcome::named}), start.addSecs(11));
    // This run has a page 1 as well, so the read of run 1 would give four rows if it did not keep
    // to its own run.
    m_seeder->run(u"example.com"_s, start.addDays(1), {{Outcome::shown}});

    const QList<history::PageRow> pages = m_reader->runPages(1);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages.at(0).page, 1);
    EXPECT_EQ(pages.at(0).outcome, Outcome::notShown);
    EXPECT_EQ(pages.at(0).reason, u"framing refused"_s);
    EXPECT_EQ(pages.at(0).shownAddress, QString());
    // Page 1 was written second, ten seconds after the start, yet it is listed first: the order is
    // that of the page numbers, not of the times.
    EXPECT_EQ(pages.at(0).seen, start.addSecs(10));
    EXPECT_EQ(pages.at(1).outcome, Outcome::named);
    const history::PageRow &linked = pages.at(2);
    EXPECT_EQ(linked.page, 3);
    EXPECT_EQ(linked.outcome, Outcome::linked);
    EXPECT_EQ(linked.address, u"https://q3.test/example.com"_s);
    EXPECT_EQ(linked.queryTemplate, u"https://q3.test/{domain}"_s);
    EXPECT_EQ(linked.linkHref, u"http://example.com/"_s);
    EXPECT_EQ(linked.linkRel, u"nofollow"_s);
    EXPECT_EQ(linked.robots, u"noindex"_s);
    EXPECT_EQ(linked.shownAddress, linked.address);
    EXPECT_EQ(m_reader->runPages(2).size(), 1);
    // An unknown run is no error, just an empty list.
    EXPECT_TRUE(m_reader->runPages(99).isEmpty());
}

TEST_F(HistoryReaderTest, DomainsAndTheirRunsNewestFirst)
{
    m_seeder->run(u"a.test"_s, start, {{Outcome::linked}, {Outcome::named}});
    m_seeder->run(u"B.test"_s, start.addDays(1));
    m_seeder->run(u"a.test"_s, start.addDays(2), {{Outcome::named}});
    m_seeder->run(u"c.test"_s, start.addDays(3));
    // The second run of a.test, on day 2, lifts the domain above b.test of day 1, and its older
    // run does not list it again. B.test comes back in lower case.
    EXPECT_EQ(m_reader->domains(10), QStringList({u"c.test"_s, u"a.test"_s, u"b.test"_s}));
    // The limit counts domains after they are put together, not the runs behind them.
    EXPECT_EQ(m_reader->domains(2), QStringList({u"c.test"_s, u"a.test"_s}));

    const QList<history::RunRow> runs = m_reader->domainRuns(u"a.test"_s, 10);
    ASSERT_EQ(idsOf(runs), (std::vector<qint64>{3, 1}));
    EXPECT_EQ(runs.at(1).counts.linked, 1);
    EXPECT_EQ(runs.at(1).counts.named, 1);
    EXPECT_EQ(idsOf(m_reader->domainRuns(u"a.test"_s, 1)), std::vector<qint64>{3});
    EXPECT_TRUE(m_reader->domainRuns(u"d.test"_s, 10).isEmpty());
}

// A domain's runs read on after the last row read as every run does, each
// once, and none of another domain.
TEST_F(HistoryReaderTest, ADomainsRunsReadOnAfterTheLast)
{
    for (const int day : {0, 2, 1, 2, 3})
        m_seeder->run(u"a.test"_s, start.addDays(day));
    // Shares its day with runs 2 and 4 of a.test, so it would turn up in the middle of the reading
    // if the domain were not part of the condition on every read.
    m_seeder->run(u"b.test"_s, start.addDays(2));
    QList<history::RunRow> read = m_reader->domainRuns(u"a.test"_s, 2);
    for (QList<history::RunRow> more = m_reader->domainRuns(u"a.test"_s, 2, &read.last());
         !more.isEmpty(); more = m_reader->domainRuns(u"a.test"_s, 2, &read.last()))
        read.append(more);
    EXPECT_EQ(idsOf(read), (std::vector<qint64>{5, 4, 2, 3, 1}));
    // Reading on works with another limit than the read that gave the row: after run 5, the other
    // four come at once.
    EXPECT_EQ(idsOf(m_reader->domainRuns(u"a.test"_s, 10, &read.at(0))),
        (std::vector<qint64>{4, 2, 3, 1}));
}

// A page that linked or named the domain in any run, with its latest
// sighting's evidence and its latest visit, latest sighting first.
TEST_F(HistoryReaderTest, ADomainsSightings)
{
    // Over the two runs of this domain, q1 links twice, q2 is named and then merely shown, and q3
    // is never more than shown. That leaves two rows, q1 first for its later sighting.
    m_seeder->run(u"example.com"_s, start,
        {{Outcome::linked, "nofollow"}, {Outcome::named}, {Outcome::shown}});
    m_seeder->run(u"example.com"_s, start.addDays(1),
        {{Outcome::linked}, {Outcome::shown}, {Outcome::shown}});
    m_seeder->run(u"other.test"_s, start.addDays(2), {{Outcome::linked}});

    const QList<history::SightingRow> pages = m_reader->sightings(u"example.com"_s);
    ASSERT_EQ(pages.size(), 2);
    const history::SightingRow &linked = pages.at(0);
    EXPECT_EQ(linked.address, u"https://q1.test/example.com"_s);
    EXPECT_EQ(linked.queryTemplate, u"https://q1.test/{domain}"_s);
    EXPECT_EQ(linked.times, 2);
    EXPECT_EQ(linked.firstSeen, start.addSecs(1));
    EXPECT_EQ(linked.lastSeen, start.addDays(1).addSecs(1));
    EXPECT_EQ(linked.linkHref, u"http://example.com/"_s);
    // The second run found the link without a rel, and that empties the field. Evidence is
    // replaced as a whole, so the nofollow of the first run does not linger.
    EXPECT_EQ(linked.linkRel, QString()); // the latest sighting's
    EXPECT_FALSE(linked.nofollow);
    EXPECT_EQ(linked.lastOutcome, Outcome::linked);

    // Named once, shown since: still listed, and says so.
    const history::SightingRow &named = pages.at(1);
    EXPECT_EQ(named.address, u"https://q2.test/example.com"_s);
    // The later visit, which just showed the page, adds nothing to times and does not move
    // lastSeen; it does move lastVisit and lastOutcome.
    EXPECT_EQ(named.times, 1);
    EXPECT_EQ(named.lastSeen, start.addSecs(2));
    EXPECT_EQ(named.lastVisit, start.addDays(1).addSecs(2));
    EXPECT_EQ(named.lastOutcome, Outcome::shown);
    EXPECT_EQ(m_reader->sightings(u"other.test"_s).size(), 1);
    EXPECT_TRUE(m_reader->sightings(u"none.test"_s).isEmpty());
}

// How far each of a domain's pages came up the ladder, the engines' own
// word for the last rung: a record of the page's address, not of its host.
TEST_F(HistoryReaderTest, ADomainsSightingsOnTheLadder)
{
    using proof::Rung;
    struct Case {
        Page page;
        Rung rung;
    };
    // A case's place in this list is the number of its host, and the imports below name q3, q4 and
    // q6. A case put in before those would move the expected rungs away from the hosts they belong
    // to, so new ones go at the end.
    const QList<Case> cases = {
        {{Outcome::linked, "nofollow", {}, "yes"}, Rung::linked},
        {{Outcome::linked, "ugc", {}, "yes"}, Rung::linked},
        {{Outcome::linked, {}, {}, "yes"}, Rung::seen}, // its address recorded
        {{Outcome::linked, {}, {}, "yes"}, Rung::indexable}, // its host alone recorded
        {{Outcome::linked, {}, {}, "unknown"}, Rung::followed},
        {{Outcome::linked, {}, {}, "no"}, Rung::followed}, // recorded, but not indexable
        {{Outcome::named, {}, {}, "yes"}, Rung::none},
    };
    QList<Page> pages;
    for (const Case &c : cases)
        pages.append(c.page);
    m_seeder->run(u"example.com"_s, start, pages);
    // Writes the text to a file and has the writer import it. The lambda must return nothing,
    // since a failing ASSERT_TRUE leaves it through a plain return.
    const auto import = [this](const QString &name, const QByteArray &text) {
        QFile file(m_folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // The writer is handed the name and not this object, so the text has to be out of QFile's
        // buffer and in the file before the import.
        file.close();
        bool done = false;
        m_seeder->writer().importLinks(file.fileName(), history::LinkSource::google,
            start.addDays(1), [&done](const history::LinkImportResult &) { done = true; });
        // The callback has to come before importLinks returns, which it does as the writer works
        // on this thread; it holds a reference to a local variable.
        ASSERT_TRUE(done);
    };
    import(u"latest.csv"_s,
        "Linking page,Last crawled\nhttps://q3.test/example.com,2024-03-01\n"
        "https://q6.test/example.com,2024-03-01\n");
    import(u"sites.csv"_s, "Site,Linking pages,Target pages\nq4.test,3,1\n");

    const QList<history::SightingRow> rows = m_reader->sightings(u"example.com"_s);
    ASSERT_EQ(rows.size(), cases.size());
    for (const history::SightingRow &row : rows) {
        const int k = row.address.section(u".test"_s, 0, 0).mid(9).toInt();
        ASSERT_TRUE(k >= 1 && k <= cases.size()) << row.address.toStdString();
        EXPECT_EQ(row.rung, cases.at(k - 1).rung) << row.address.toStdString();
    }
}

TEST_F(HistoryReaderTest, TemplatesWithTheirState)
{
    // Two runs of different domains visit the same two templates, so what is read back shows that
    // a template's state is shared by all domains: q1 has two visits, one from each run.
    m_seeder->run(u"a.test"_s, start, {{Outcome::linked}, {Outcome::notShown}});
    m_seeder->run(u"b.test"_s, start.addDays(1), {{Outcome::named}, {Outcome::shown}});
    const QDateTime until = start.addDays(14);
    m_seeder->writer().setRestingUntil(u"https://q2.test/{domain}"_s, until);
    m_seeder->writer().wake(u"https://q1.test/{domain}"_s, start.addDays(2));
    // No run has visited q9, so this alone has to make its row.
    m_seeder->writer().setRestingUntil(u"https://q9.test/{domain}"_s, until);

    const QList<history::TemplateRow> lines = m_reader->templates();
    ASSERT_EQ(lines.size(), 3);
    const history::TemplateState &first = lines.at(0).state;
    EXPECT_EQ(first.queryTemplate, u"https://q1.test/{domain}"_s);
    EXPECT_EQ(first.visits, 2);
    ASSERT_EQ(first.recent.size(), 2);
    EXPECT_EQ(first.recent.at(0).outcome, Outcome::named); // newest first
    EXPECT_EQ(first.recent.at(0).time, start.addDays(1).addSecs(1));
    EXPECT_EQ(first.recent.at(1).outcome, Outcome::linked);
    EXPECT_EQ(first.wokenAt, start.addDays(2));
    // An invalid time stands for no rest, and likewise below for a template never woken or never
    // visited.
    EXPECT_FALSE(first.restingUntil.isValid());
    EXPECT_EQ(lines.at(0).lastVisit, start.addDays(1).addSecs(1));

    const history::TemplateRow &resting = lines.at(1);
    EXPECT_EQ(resting.state.queryTemplate, u"https://q2.test/{domain}"_s);
    EXPECT_EQ(resting.state.restingUntil, until);
    EXPECT_FALSE(resting.state.wokenAt.isValid());

    // Resting before it was ever visited.
    const history::TemplateRow &unvisited = lines.at(2);
    EXPECT_EQ(unvisited.state.queryTemplate, u"https://q9.test/{domain}"_s);
    EXPECT_EQ(unvisited.state.visits, 0);
    EXPECT_TRUE(unvisited.state.recent.isEmpty());
    EXPECT_FALSE(unvisited.lastVisit.isValid());
}

// A reader opens what is there and makes nothing; unopened, it reads nothing.
TEST_F(HistoryReaderTest, AMissingFileIsNotMade)
{
    // The folder is missing as well, so a reader that made its own path would be found out by the
    // check for the file.
    const QString missing = m_folder.filePath(u"elsewhere/history.sqlite"_s);
    history::HistoryReader reader(missing);
    // open() returns the problem as text, empty when all went well; here there must be one.
    EXPECT_FALSE(reader.open().isEmpty());
    EXPECT_FALSE(reader.isOpen());
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(reader.runs(10).isEmpty());
    EXPECT_TRUE(reader.domains(10).isEmpty());
    EXPECT_TRUE(reader.templates().isEmpty());

    m_seeder->run(u"a.test"_s, start);
    // The file is there and holds a run, so the empty answer comes from not having been opened.
    // The fixture's reader, which was, finds the run.
    const history::HistoryReader unopened(m_path);
    EXPECT_TRUE(unopened.runs(10).isEmpty());
    EXPECT_EQ(m_reader->runs(10).size(), 1);
}

} // namespace
