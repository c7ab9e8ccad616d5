// When a line rests: three "not shown" in a row among its known visits, for
// fourteen days from the last, unless woken since. Time is given, never read.
#include "proof/line_rest.h"

#include <gtest/gtest.h>

using namespace tarnel::proof;
using namespace std::chrono_literals;

namespace {

const Moment now = Moment(std::chrono::sys_days(std::chrono::year(2027) / 3 / 1)) + 12h;

// Not shown `times` in a row, the last `daysAgo` days ago.
LineState failing(int times, int daysAgo, std::optional<int> wokenDaysAgo = {})
{
    LineState state{.notShownInARow = times, .lastVisit = now - std::chrono::days(daysAgo)};
    if (wokenDaysAgo)
        state.wokenAt = now - std::chrono::days(*wokenDaysAgo);
    return state;
}

TEST(LineRest, RestingIsTheLastVisitAndFourteenDays)
{
    EXPECT_EQ(restingUntil({}), std::nullopt);
    EXPECT_EQ(restingUntil(failing(2, 0)), std::nullopt);
    EXPECT_EQ(restingUntil(failing(3, 0)), now + std::chrono::days(14));
    EXPECT_EQ(restingUntil(failing(3, 5, 4)), std::nullopt); // woken since
    EXPECT_EQ(restingUntil(failing(3, 5, 6)), now + std::chrono::days(9)); // woken before
    EXPECT_TRUE(isResting(failing(3, 0), now + std::chrono::days(14) - 1s));
    EXPECT_FALSE(isResting(failing(3, 0), now + std::chrono::days(14)));
}

struct StreakCase {
    const char *name;
    const char *visits; // newest first: n not shown, s shown, u unknown, b blocked; a day apart
    int inARow;
    int lastVisit; // index of the visit; -1: none
};

class Streak : public ::testing::TestWithParam<StreakCase> { };

TEST_P(Streak, UnknownVisitsCountNeitherWay)
{
    const StreakCase &row = GetParam();
    std::vector<LineVisit> visits;
    for (int i = 0; row.visits[i] != '\0'; ++i) {
        const char kind = row.visits[i];
        visits.push_back({.time = now - std::chrono::days(i + 1),
            .outcome = kind == 'n' ? Outcome::notShown
                : kind == 's'      ? Outcome::shown
                : kind == 'b'      ? Outcome::blocked
                                   : Outcome::unknown});
    }
    const LineState line = lineStateOf(visits, std::nullopt);
    EXPECT_EQ(line.notShownInARow, row.inARow);
    EXPECT_EQ(line.lastVisit,
        row.lastVisit < 0 ? std::nullopt
                          : std::optional(now - std::chrono::days(row.lastVisit + 1)));
}

// A line that can never count: its latest shown visits, `visits` newest first
// a day apart: r robots.txt, x noindex, y a page that can be indexed, ? not
// judged, n not shown; woken `wokenDay` days ago (0: never).
struct NeverCase {
    const char *visits;
    int wokenDay;
    const char *because;
};

TEST(LineRest, ALineThatCanNeverCount)
{
    const NeverCase cases[] = {
        {"rr", 0, "robots.txt"}, {"r", 0, ""}, {"xr", 0, "noindex"}, // the newest names it
        {"rnr", 0, "robots.txt"}, // not shown counts neither way
        {"r?r", 0, "robots.txt"}, // nor a page not judged
        {"ryr", 0, ""}, // a page that can be indexed ends it
        {"yrr", 0, ""}, {"rr", 1, ""}, // woken since the last of them
        {"rr", 3, "robots.txt"}, // woken before them
    };
    for (const NeverCase &c : cases) {
        std::vector<LineVisit> visits;
        for (int i = 0; c.visits[i] != '\0'; ++i) {
            const char kind = c.visits[i];
            visits.push_back({.time = now - std::chrono::days(i + 1),
                .outcome = kind == 'n' ? Outcome::notShown : Outcome::linked,
                .unindexable = kind == 'r' ? "robots.txt"
                    : kind == 'x'          ? "noindex"
                    : kind == '?'          ? "unknown"
                                           : ""});
        }
        const std::optional<Moment> woken
            = c.wokenDay > 0 ? std::optional(now - std::chrono::days(c.wokenDay)) : std::nullopt;
        const LineState line = lineStateOf(visits, woken);
        EXPECT_EQ(neverCountsBecause(line), c.because) << c.visits << " woken " << c.wokenDay;
        EXPECT_EQ(isPassedBy(line, now), !std::string(c.because).empty()) << c.visits;
    }
}

TEST(LineRest, WhatAVisitSaysOfItsIndexing)
{
    EXPECT_EQ(unindexableWord({.indexable = "no", .indexReason = "robots.txt"}), "robots.txt");
    EXPECT_EQ(unindexableWord({.indexable = "no", .indexReason = "noindex"}), "noindex");
    EXPECT_EQ(unindexableWord({.indexable = "no", .indexReason = "canonical"}), "");
    EXPECT_EQ(unindexableWord({.indexable = "no", .indexReason = "status"}), "");
    EXPECT_EQ(unindexableWord({.indexable = "unknown", .indexReason = "status"}), "unknown");
    EXPECT_EQ(unindexableWord({.indexable = "yes"}), "");
    EXPECT_EQ(unindexableWord({}), "");
}

INSTANTIATE_TEST_SUITE_P(LineRest, Streak,
    ::testing::Values(StreakCase{"notShownThrice", "nnn", 3, 0},
        StreakCase{"unknownsAddNothing", "uunn", 2, 2}, StreakCase{"onlyUnknowns", "uuuuu", 0, -1},
        StreakCase{"aShownPageEndsTheStreak", "snnn", 0, 0},
        StreakCase{"anUnknownBetween", "nunn", 3, 0},
        // A site that turns the program's own request away rests no line by itself.
        StreakCase{"onlyBlocked", "bbbbb", 0, -1}, StreakCase{"aBlockedBetween", "nbnn", 3, 0}),
    [](const ::testing::TestParamInfo<StreakCase> &info) { return std::string(info.param.name); });

} // namespace
