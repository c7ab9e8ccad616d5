// What a command-line run prints: the terminal's live line, the durations,
// the summary as text and as JSON.
#include "cli/run_summary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace tarnel::cli;
using tarnel::proof::Outcome;
using namespace Qt::StringLiterals;

// Checks the text and JSON with which a command-line run reports its domains, from the live line
// to the closing summary. The helpers build the input: progress() leaves the outcome counts at
// their defaults, countsOf() adds them up, and twoPages() supplies pages with evidence. These go
// into DomainResult values, in two tests also through RunResults to see what it retains, and then
// to the formatting functions. JSON is mostly parsed back before it is compared, so key order and
// spacing do not matter. The tests share no state.
DomainProgress progress(const QString &domain, int counted, qint64 left)
{
    return {.domain = domain, .counted = counted, .millisecondsLeft = left};
}

// The counts of pages of these outcomes, one a page, as a run adds them up.
tarnel::proof::RunCounts countsOf(const std::vector<Outcome> &outcomes)
{
    // The evidence stays empty, so a linked page added here counts as followed but not as
    // indexable; tests that need other values set them or add pages themselves.
    tarnel::proof::RunCounts counts;
    for (const Outcome outcome : outcomes)
        counts.add({.outcome = outcome, .evidence = {}});
    return counts;
}

TEST(RunSummary, DurationsRoundToTheSecond)
{
    // The pairs sit on the boundaries: 499 ms rounds down and 500 ms up, the hours appear from
    // 3,600,000 ms on, and the minutes get a leading zero only behind an hour, as in 1:02:05. A
    // negative time reads as 0:00.
    const std::pair<qint64, const char *> cases[]
        = {{0, "0:00"}, {499, "0:00"}, {500, "0:01"}, {59'400, "0:59"}, {765'000, "12:45"},
            {3'599'000, "59:59"}, {3'600'000, "1:00:00"}, {3'725'000, "1:02:05"}, {-5'000, "0:00"}};
    for (const auto &[milliseconds, text] : cases)
        EXPECT_EQ(durationText(milliseconds).toStdString(), text) << milliseconds;
}

TEST(RunSummary, LiveLineHasTheBarThePagesAndTheTimeLeft)
{
    // 26 of 52 pages is half, so 20 of the bar's 40 cells are filled, and 390,000 ms is 6 minutes
    // 30 seconds.
    DomainProgress running = progress(u"shop.example"_s, 26, 390'000);
    EXPECT_EQ(liveLine(running, 80).toStdString(),
        "shop.example [####################--------------------] 26/52 6:30 left");
    // The outcomes come once there are results, shown as the record counts
    // it: the named and linked pages were shown too.
    running.counts = countsOf({Outcome::shown, Outcome::named, Outcome::linked, Outcome::linked,
        Outcome::notShown, Outcome::unknown});
    // Shown is 4 because one shown, one named and two linked pages add up to it. The page with the
    // unknown outcome has no word of its own in the line. The text is 108 characters long, hence
    // the wider terminal of 110 columns.
    EXPECT_EQ(liveLine(running, 110).toStdString(),
        "shop.example [####################--------------------] 26/52 shown 4 named 1 linked 2 "
        "not shown 1 6:30 left");
}

TEST(RunSummary, LiveLineNeverFillsTheTerminalsWidth)
{
    // The domain has 28 characters, so at 20 columns the name itself has to be cut; the test still
    // wants its first 13 characters. The line must stay strictly shorter than the width, not just
    // fit it.
    for (const int columns : {20, 40, 60, 80, 200}) {
        const QString line = liveLine(progress(u"a-rather-long-domain.example"_s, 52, 0), columns);
        EXPECT_LT(line.size(), columns) << columns;
        EXPECT_TRUE(line.startsWith(u"a-rather-long"_s)) << columns;
    }
    // A full bar at 52, an empty one at 0, at the narrowest bar.
    EXPECT_TRUE(liveLine(progress(u"x"_s, 52, 0), 30).contains(u"[##########]"_s));
    EXPECT_TRUE(liveLine(progress(u"x"_s, 0, 0), 30).contains(u"[----------]"_s));
}

TEST(RunSummary, TextHasALineADomainInAlignedColumns)
{
    std::vector<DomainResult> results(3);
    results[0] = {.progress = progress(u"shop.example"_s, 52, 0),
        .end = DomainEnd::completed,
        .seconds = 765.4};
    results[1] = {.progress = progress(u"a.example"_s, 7, 0),
        .end = DomainEnd::failed,
        .reason = u"无法打开 a.example：服务器拒绝了连接。"_s,
        .seconds = 93};
    results[2] = {.progress = progress(u"b.example"_s, 0, 0), .end = DomainEnd::notRun};
    // The longest domain, 12 characters, sets the width of the first column, and durations are
    // aligned to the right: 765.4 seconds read 12:45 and 93 seconds 1:33. A domain that was not
    // run gets neither a duration nor trailing spaces, and a reason comes last, where its length
    // cannot disturb the columns.
    EXPECT_EQ(summaryText(results).toStdString(),
        "shop.example  completed  52/52    12:45\n"
        "a.example     failed      7/52     1:33  无法打开 a.example：服务器拒绝了连接。\n"
        "b.example     not run     0/52\n");
}

TEST(RunSummary, ResultsKeepTheCountsAsTheyCame)
{
    // 300 does not fit in eight bits; a store that narrowed the count to a byte would give back
    // 44.
    DomainResult result = {.progress = progress(u"shop.example"_s, 300, 0),
        .end = DomainEnd::cancelled,
        .seconds = 12};
    result.progress.counts = countsOf({Outcome::linked, Outcome::named, Outcome::shown,
        Outcome::notShown, Outcome::unknown, Outcome::unknown});
    // Set by hand, because the linked page without evidence raises neither of these two. With
    // values other than zero, a count lost on the way shows up in the comparison.
    result.progress.counts.nofollow = 1;
    result.progress.counts.indexable = 1;
    ASSERT_EQ(result.progress.counts.followed, 1);
    RunResults results;
    results.add(result);
    const DomainResult kept = results.at(0);
    EXPECT_EQ(kept.progress.counts, result.progress.counts);
    EXPECT_EQ(kept.progress.counted, 300);
    EXPECT_EQ(kept.end, DomainEnd::cancelled);
}

TEST(RunSummary, JsonHoldsEveryDomainWithItsOutcomes)
{
    std::vector<DomainResult> results(2);
    // The extra hundredths check the rounding: 765.44 seconds must come out as 765.4.
    results[0] = {.progress = progress(u"shop.example"_s, 52, 0),
        .end = DomainEnd::completed,
        .seconds = 765.44};
    // Four linked pages up the ladder: not followed, followed, indexable twice.
    results[0].progress.counts = countsOf(std::vector<Outcome>(48, Outcome::notShown));
    // The ugc link counts as nofollow. The other three are followed, and of these the one whose
    // indexable is "unknown" is left out of the indexable count, which gives 1, 3 and 2.
    for (const tarnel::proof::Evidence &evidence :
        {tarnel::proof::Evidence{.linkRel = "ugc"}, tarnel::proof::Evidence{.indexable = "unknown"},
            tarnel::proof::Evidence{.indexable = "yes"},
            tarnel::proof::Evidence{.indexable = "yes"}})
        results[0].progress.counts.add({.outcome = Outcome::linked, .evidence = evidence});
    results[1] = {.progress = progress(u"例子.中国"_s, 0, 0),
        .end = DomainEnd::refused,
        .reason = u"another run of this domain is in progress"_s};

    const QJsonObject summary = QJsonDocument::fromJson(summaryJson(results, 15.0, 1)).object();
    EXPECT_TRUE(summary.value(u"speed"_s).isDouble());
    EXPECT_EQ(summary.value(u"speed"_s).toDouble(), 15.0);
    EXPECT_EQ(summary.value(u"exitCode"_s).toInt(), 1);
    const QJsonArray domains = summary.value(u"domains"_s).toArray();
    ASSERT_EQ(domains.size(), 2);
    const QJsonObject shop = domains.at(0).toObject();
    EXPECT_EQ(shop.value(u"outcome"_s).toString(), u"completed"_s);
    EXPECT_EQ(shop.value(u"pages"_s).toInt(), 52);
    EXPECT_DOUBLE_EQ(shop.value(u"seconds"_s).toDouble(), 765.4);
    // Each page counts once here: 48 not shown and 4 linked make 52. Adding up the outcomes below
    // would give 56, since the linked pages appear under shown too.
    EXPECT_EQ(shop.value(u"pageResults"_s).toInt(), 52);
    EXPECT_EQ(shop.value(u"nofollow"_s).toInt(), 1);
    EXPECT_EQ(shop.value(u"followed"_s).toInt(), 3);
    EXPECT_EQ(shop.value(u"indexable"_s).toInt(), 2);
    const QJsonObject counts = shop.value(u"outcomes"_s).toObject();
    EXPECT_EQ(counts.value(u"linked"_s).toInt(), 4);
    EXPECT_EQ(counts.value(u"shown"_s).toInt(), 4); // the linked pages were shown
    EXPECT_EQ(counts.value(u"not shown"_s).toInt(), 48);
    EXPECT_EQ(counts.value(u"named"_s).toInt(), 0);
    const QJsonObject idn = domains.at(1).toObject();
    // The name comes back in its own script, not in the ASCII form used for DNS.
    EXPECT_EQ(idn.value(u"domain"_s).toString(), u"例子.中国"_s);
    EXPECT_EQ(idn.value(u"outcome"_s).toString(), u"refused"_s);
    EXPECT_EQ(idn.value(u"reason"_s).toString(), u"another run of this domain is in progress"_s);
}

// A linked page with all its evidence, and a page that showed nothing.
std::vector<tarnel::proof::PageResult> twoPages()
{
    // The first page fills the evidence fields that the JSON reports, except for the reason; the
    // second leaves nearly all of them empty, so that the nulls can be checked.
    return {{.page = 1,
                .queryTemplate = "http://rank.example/?d={domain}",
                .address = "http://rank.example/?d=shop.example",
                .outcome = Outcome::linked,
                .evidence = {.linkHref = "http://shop.example/",
                    .linkRel = "nofollow",
                    .robots = "noindex; googlebot: nofollow",
                    .shownAddress = "http://rank.example/?d=shop.example",
                    .excerpt = "see shop.example",
                    .indexable = "no",
                    .indexReason = "noindex"}},
        {.page = 2,
            .address = "http://whois.example/?d=shop.example",
            .outcome = Outcome::notShown,
            .evidence = {.reason = "connection refused"}}};
}

TEST(RunSummary, JsonHoldsEachPageAsTheHistoryKeepsIt)
{
    std::vector<DomainResult> results(2);
    results[0] = {.progress = progress(u"shop.example"_s, 2, 0),
        .end = DomainEnd::cancelled,
        .seconds = 3,
        .pages = twoPages()};
    results[1] = {.progress = progress(u"blog.example"_s, 0, 0), .end = DomainEnd::notRun};
    // Kept by the results as they are for the summary, without what it does not tell.
    RunResults kept;
    for (const DomainResult &result : results)
        kept.add(result);
    ASSERT_EQ(kept.at(0).pages.size(), 2U);
    // The excerpt was "see shop.example" when it went in; RunResults drops it, as the summary has
    // no key for it.
    EXPECT_EQ(kept.at(0).pages.at(0).evidence.excerpt, "");
    EXPECT_TRUE(kept.at(1).pages.empty());
    // The JSON below is thus made from the pages as RunResults kept them, which shows that nothing
    // the summary needs was dropped.
    results[0].pages = kept.at(0).pages;

    const QJsonArray domains = QJsonDocument::fromJson(summaryJson(results, 20.5, 130))
                                   .object()
                                   .value(u"domains"_s)
                                   .toArray();
    const QJsonArray pages = domains.at(0).toObject().value(u"queryPages"_s).toArray();
    ASSERT_EQ(pages.size(), 2);
    // The whole object is compared, so an additional key, such as one for the query template,
    // would fail the test. An empty reason turns into null, while "noindex" goes under its own
    // key.
    EXPECT_EQ(pages.at(0).toObject(),
        (QJsonObject{{u"page"_s, 1}, {u"address"_s, u"http://rank.example/?d=shop.example"_s},
            {u"outcome"_s, u"linked"_s}, {u"link"_s, u"http://shop.example/"_s},
            {u"rel"_s, u"nofollow"_s}, {u"robots"_s, u"noindex; googlebot: nofollow"_s},
            {u"reason"_s, QJsonValue::Null}, {u"indexable"_s, u"no"_s},
            {u"indexableReason"_s, u"noindex"_s}}));
    EXPECT_EQ(pages.at(1).toObject(),
        (QJsonObject{{u"page"_s, 2}, {u"address"_s, u"http://whois.example/?d=shop.example"_s},
            {u"outcome"_s, u"not shown"_s}, {u"link"_s, QJsonValue::Null},
            {u"rel"_s, QJsonValue::Null}, {u"robots"_s, QJsonValue::Null},
            {u"reason"_s, u"connection refused"_s}, {u"indexable"_s, QJsonValue::Null},
            {u"indexableReason"_s, QJsonValue::Null}}));
    EXPECT_TRUE(pages.at(0).toObject().value(u"page"_s).isDouble());
    // A domain without pages still has the key, with an empty array; a missing key would read as
    // undefined and not be equal to it.
    EXPECT_EQ(domains.at(1).toObject().value(u"queryPages"_s), QJsonArray());
}

TEST(RunSummary, SpeedIsANumberOrNull)
{
    // Without a speed the key must be there and hold null, because a missing key reads as
    // undefined, which differs from null.
    const std::pair<std::optional<double>, QJsonValue> cases[]
        = {{15.0, 15}, {20.5, 20.5}, {std::nullopt, QJsonValue::Null}};
    for (const auto &[speed, json] : cases) {
        EXPECT_EQ(
            QJsonDocument::fromJson(summaryJson({}, speed, 0)).object().value(u"speed"_s), json);
        const QByteArray lines = summaryJsonLines({}, speed, 0);
        // With no domains the output is the summary line alone, so it can be parsed as one
        // document.
        EXPECT_EQ(QJsonDocument::fromJson(lines).object().value(u"speed"_s), json);
    }
}

TEST(RunSummary, JsonLinesAreOneObjectEachWithItsType)
{
    const tarnel::proof::PageResult page = twoPages().at(1);
    const QByteArray pageText = pageLine(u"shop.example"_s, page);
    ASSERT_TRUE(pageText.endsWith('\n'));
    EXPECT_EQ(pageText.count('\n'), 1);
    // A page line is the object from pageJson() with a type and a domain added, so the expected
    // value is built the same way.
    QJsonObject expected = pageJson(page);
    expected.insert(u"type"_s, u"page"_s);
    expected.insert(u"domain"_s, u"shop.example"_s);
    EXPECT_EQ(QJsonDocument::fromJson(pageText).object(), expected);
    const QJsonObject linked
        = QJsonDocument::fromJson(pageLine(u"shop.example"_s, twoPages().at(0))).object();
    EXPECT_EQ(linked.value(u"indexable"_s).toString(), u"no"_s);
    EXPECT_EQ(linked.value(u"indexableReason"_s).toString(), u"noindex"_s);

    // Both the domain and the reason contain a line break. Written raw, either would split the
    // object over two lines for a reader that takes one line at a time.
    const DomainResult ended = {.progress = progress(u"a\nb.example"_s, 2, 0),
        .end = DomainEnd::failed,
        .reason = u"两行\n原因"_s,
        .seconds = 3};
    const QByteArray domainText = domainLine(ended);
    EXPECT_EQ(domainText.count('\n'), 1); // line breaks within are escaped
    expected = domainJson(ended);
    expected.insert(u"type"_s, u"domain"_s);
    EXPECT_EQ(QJsonDocument::fromJson(domainText).object(), expected);

    // At the end, the domains that never ended, then the summary.
    std::vector<DomainResult> results(3);
    results[0] = {.progress = progress(u"shop.example"_s, 52, 0), .end = DomainEnd::completed};
    results[1] = {.progress = progress(u"x.example"_s, 0, 0), .end = DomainEnd::refused};
    results[2] = {.progress = progress(u"blog.example"_s, 0, 0), .end = DomainEnd::notRun};
    const QList<QByteArray> lines = summaryJsonLines(results, 15.0, 130).split('\n');
    // Two lines that each end in a line break split into three parts, the last one empty. The
    // completed and the refused domain get no line here; they appear just in the summary's totals.
    ASSERT_EQ(lines.size(), 3); // and nothing after the last line break
    EXPECT_EQ(lines.at(2), QByteArray());
    const QJsonObject notRun = QJsonDocument::fromJson(lines.at(0)).object();
    EXPECT_EQ(notRun.value(u"type"_s), u"domain"_s);
    EXPECT_EQ(notRun.value(u"domain"_s), u"blog.example"_s);
    EXPECT_EQ(notRun.value(u"outcome"_s), u"not run"_s);
    // Outcomes that did not occur are listed with 0 rather than left out, and the five numbers add
    // up to the three domains.
    EXPECT_EQ(QJsonDocument::fromJson(lines.at(1)).object(),
        (QJsonObject{{u"type"_s, u"summary"_s}, {u"speed"_s, 15}, {u"exitCode"_s, 130},
            {u"domainOutcomes"_s,
                QJsonObject{{u"completed"_s, 1}, {u"cancelled"_s, 0}, {u"failed"_s, 0},
                    {u"refused"_s, 1}, {u"not run"_s, 1}}}}));
}

} // namespace
