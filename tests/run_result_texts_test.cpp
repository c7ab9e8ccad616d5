// The result box's counts in words: the linked pages' ladder beside them.
#include "app/run_result_texts.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// Feeds page outcomes with their link evidence into RunCounts and checks the Chinese lines that
// runResultDetails makes of the totals. Each test builds its own counts, so the tests share no
// state and can run in any order.
TEST(RunResultTexts, TheLinkedPagesLadderIsALineOfItsOwn)
{
    proof::RunCounts counts;
    const proof::Evidence rungs[] = {{.linkRel = "nofollow", .indexable = "yes"},
        {.indexable = "no", .indexReason = "noindex"}, {.indexable = "yes"}};
    // The nofollow page is indexable too, yet the expected line has 2 followed and 1 indexable: a
    // page counts as indexable here only if its link is followed as well.
    for (const proof::Evidence &evidence : rungs)
        counts.add({.outcome = proof::Outcome::linked, .evidence = evidence});
    counts.add({.outcome = proof::Outcome::named, .evidence = {}});
    const QStringList lines = app::runResultDetails(counts, {}).split(u'\n');
    EXPECT_EQ(lines,
        (QStringList{u"4 个查询页中："_s, u"链接到你的网站：3 个（其中 nofollow 1 个）"_s,
            u"其中跟随 2 个，可收录 1 个"_s, u"提到网址：1 个"_s, u"显示了：4 个"_s,
            u"未显示：0 个"_s}));
}

// The last rung joins the line once the engines' data records a page of the run.
TEST(RunResultTexts, TheSeenRungEndsTheLadderLineWhenSomePageIsSeen)
{
    proof::RunCounts counts;
    counts.add({.outcome = proof::Outcome::linked, .evidence = {.indexable = "yes"}});
    counts.add({.outcome = proof::Outcome::linked, .evidence = {.indexable = "yes"}});
    EXPECT_TRUE(app::runResultDetails(counts, {}).contains(u"其中跟随 2 个，可收录 2 个\n"_s));
    counts.seen = 1;
    EXPECT_TRUE(app::runResultDetails(counts, {})
                    .contains(u"其中跟随 2 个，可收录 2 个，已被搜索引擎记录 1 个\n"_s));
}

TEST(RunResultTexts, NoLadderWithoutALink)
{
    // One page that is shown but not linked gives a non-empty result, so the missing line is due
    // to the lack of links.
    proof::RunCounts counts;
    counts.add({.outcome = proof::Outcome::shown, .evidence = {}});
    EXPECT_FALSE(app::runResultDetails(counts, {}).contains(u"跟随"_s));
}

} // namespace
