// The reason a run's pages gave most often, as a table: pages without one
// count for none, and of equals the one met first wins.
#include "proof/reason_tally.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarnel::proof;

namespace {

struct TallyCase {
    const char *name;
    std::vector<const char *> reasons; // one a page; "" for a page without one
    MainReason main;
};

class Tally : public ::testing::TestWithParam<TallyCase> { };

TEST_P(Tally, GivesTheMostFrequentReason)
{
    ReasonTally tally;
    int page = 0;
    for (const char *reason : GetParam().reasons)
        tally.add({.page = ++page, .evidence = {.reason = reason}});
    EXPECT_EQ(tally.mainReason(), GetParam().main);
}

INSTANTIATE_TEST_SUITE_P(Pages, Tally,
    ::testing::Values(TallyCase{.name = "none", .reasons = {}, .main = {}},
        TallyCase{.name = "onlyShownPages", .reasons = {"", "", ""}, .main = {}},
        TallyCase{.name = "theMostFrequent",
            .reasons = {"framing refused", "host not found", "", "host not found"},
            .main = {.reason = "host not found", .pages = 2}},
        TallyCase{.name = "theFirstOfEquals",
            .reasons
            = {"connection refused", "host not found", "host not found", "connection refused"},
            .main = {.reason = "connection refused", .pages = 2}},
        TallyCase{.name = "figuresKeepReasonsApart",
            .reasons = {"HTTP error page (404)", "HTTP error page (500)", "HTTP error page (500)"},
            .main = {.reason = "HTTP error page (500)", .pages = 2}}),
    [](const ::testing::TestParamInfo<TallyCase> &info) { return info.param.name; });

} // namespace
