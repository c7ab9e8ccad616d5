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

DomainProgress progress(const QString &domain, int counted, qint64 left)
{
    return {.domain = domain, .counted = counted, .millisecondsLeft = left};
}

// The counts of pages of these outcomes, one a page, as a run adds them up.
tarnel::proof::RunCounts countsOf(const std::vector<Outcome> &outcomes)
{
    tarnel::proof::RunCounts counts;
    for (const Outcome outcome : outcomes)
        counts.add({.outcome = outcome, .evidence = {}});
    return counts;
}

TEST(RunSummary, DurationsRoundToTheSecond)
{
    const std::pair<qint64, const char *> cases[]
        = {{0, "0:00"}, {499, "0:00"}, {500, "0:01"}, {59'400, "0:59"}, {765'000, "12:45"},
            {3'599'000, "59:59"}, {3'600'000, "1:00:00"}, {3'725'000, "1:02:05"}, {-5'000, "0:00"}};
    for (const auto &[milliseconds, text] : cases)
        EXPECT_EQ(durationText(milliseconds).toStdString(), text) << milliseconds;
}

TEST(RunSummary, LiveLineHasTheBarThePagesAndTheTimeLeft)
{
    DomainProgress running = progress(u"shop.example"_s, 26, 390'000);
    EXPECT_EQ(liveLine(running, 80).toStdString(),
        "shop.example [####################--------------------] 26/52 6:30 left");
    // The outcomes come once there are results, shown as the record counts
    // it: the named and linked pages were shown too.
    running.counts = countsOf({Outcome::shown, Outcome::named, Outcome::linked, Outcome::linked,
        Outcome::notShown, Outcome::unknown});
    EXPECT_EQ(liveLine(running, 110).toStdString(),
        "shop.example [####################--------------------] 26/52 shown 4 named 1 linked 2 "
        "not shown 1 6:30 left");
}

TEST(RunSummary, LiveLineNeverFillsTheTerminalsWidth)
{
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
    EXPECT_EQ(summaryText(results).toStdString(),
        "shop.example  completed  52/52    12:45\n"
        "a.example     failed      7/52     1:33  无法打开 a.example：服务器拒绝了连接。\n"
        "b.example     not run     0/52\n");
}

TEST(RunSummary, ResultsKeepTheCountsAsTheyCame)
{
    DomainResult result = {.progress = progress(u"shop.example"_s, 300, 0),
        .end = DomainEnd::cancelled,
        .seconds = 12};
    result.progress.counts = countsOf({Outcome::linked, Outcome::named, Outcome::shown,
        Outcome::notShown, Outcome::unknown, Outcome::unknown});
    result.progress.counts.nofollow = 1;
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
    results[0] = {.progress = progress(u"shop.example"_s, 52, 0),
        .end = DomainEnd::completed,
        .seconds = 765.44};
    std::vector<Outcome> outcomes(48, Outcome::notShown);
    outcomes.insert(outcomes.end(), 4, Outcome::linked);
    results[0].progress.counts = countsOf(outcomes);
    results[1] = {.progress = progress(u"例子.中国"_s, 0, 0),
        .end = DomainEnd::refused,
        .reason = u"another run of this domain is in progress"_s};

    const QJsonObject summary = QJsonDocument::fromJson(summaryJson(results, u"15"_s, 1)).object();
    EXPECT_EQ(summary.value(u"speed"_s).toString(), u"15"_s);
    EXPECT_EQ(summary.value(u"exitCode"_s).toInt(), 1);
    const QJsonArray domains = summary.value(u"domains"_s).toArray();
    ASSERT_EQ(domains.size(), 2);
    const QJsonObject shop = domains.at(0).toObject();
    EXPECT_EQ(shop.value(u"outcome"_s).toString(), u"completed"_s);
    EXPECT_EQ(shop.value(u"pages"_s).toInt(), 52);
    EXPECT_DOUBLE_EQ(shop.value(u"seconds"_s).toDouble(), 765.4);
    EXPECT_EQ(shop.value(u"pageResults"_s).toInt(), 52);
    const QJsonObject counts = shop.value(u"outcomes"_s).toObject();
    EXPECT_EQ(counts.value(u"linked"_s).toInt(), 4);
    EXPECT_EQ(counts.value(u"shown"_s).toInt(), 4); // the linked pages were shown
    EXPECT_EQ(counts.value(u"not shown"_s).toInt(), 48);
    EXPECT_EQ(counts.value(u"named"_s).toInt(), 0);
    const QJsonObject idn = domains.at(1).toObject();
    EXPECT_EQ(idn.value(u"domain"_s).toString(), u"例子.中国"_s);
    EXPECT_EQ(idn.value(u"outcome"_s).toString(), u"refused"_s);
    EXPECT_EQ(idn.value(u"reason"_s).toString(), u"another run of this domain is in progress"_s);
}

} // namespace
