// Which lines a run visits: from the domain's cursor on, round the whole list,
// past resting lines, filled from the resting ones only when short. Time is
// given, never read.
#include "service/page_selection.h"

#include <gtest/gtest.h>

#include <set>

using namespace tarnel::service;
using namespace Qt::StringLiterals;

namespace {

// Calls selectPages with made-up lists, line states and cursors, and checks the pages it picks,
// the resting lines it reports and the cursor it hands back. The table checks single runs. The
// loop test feeds each returned cursor into the next call, as successive runs do, and checks every
// window of runs for full coverage. The last two tests move the given time or the wake across the
// edge of a rest. All times count from this fixed moment, so the results do not depend on the day
// the tests run.
const QDateTime now = QDateTime(QDate(2027, 3, 1), QTime(12, 0), Qt::UTC);

QStringList lettered(int size)
{
    QStringList lines;
    for (int i = 0; i < size; ++i)
        lines.append(u"https://%1.test/{domain}"_s.arg(QChar(u'a' + i)));
    return lines;
}

tarnel::proof::Moment daysBefore(qint64 days)
{
    return tarnel::proof::Moment(std::chrono::milliseconds(now.addDays(-days).toMSecsSinceEpoch()));
}

// Not shown `times` in a row, the last `daysAgo` days ago.
LineState failing(int times, qint64 daysAgo, qint64 wokenDaysAgo = -1)
{
    // The default of -1 leaves wokenAt unset, while 0 would mean woken at this very moment.
    LineState state{.notShownInARow = times, .lastVisit = daysBefore(daysAgo)};
    if (wokenDaysAgo >= 0)
        state.wokenAt = daysBefore(wokenDaysAgo);
    return state;
}

struct SelectionCase {
    const char *name;
    int lines;
    // Keyed by line number to keep the rows short; the test turns each key into the line's text,
    // so a key must be below `lines`.
    QHash<int, LineState> states; // by line
    // Holds the next line's text and its index. The text decides where it is still in the list,
    // and the index serves when it is gone.
    ListCursor cursor;
    int count;
    QList<int> pages;
    // Resting lines that were passed and not used after all; a line taken to fill the run belongs
    // in fromRest instead.
    QList<int> skipped;
    int nextIndex;
    QList<int> fromRest = {};
};

class Selection : public ::testing::TestWithParam<SelectionCase> { };

TEST_P(Selection, ChoosesInOrderAndMovesTheCursor)
{
    const SelectionCase &row = GetParam();
    const QStringList lines = lettered(row.lines);
    QHash<QString, LineState> states;
    for (auto it = row.states.begin(); it != row.states.end(); ++it)
        states.insert(lines.at(it.key()), it.value());

    const PageSelection chosen = selectPages(lines, row.cursor, states, now, row.count);
    EXPECT_EQ(chosen.pages, row.pages);
    QList<int> skipped;
    for (const SkippedPage &page : chosen.skipped) {
        skipped.append(page.line);
        // Compares just the opening words, so that no row has to spell out when its rest ends.
        EXPECT_TRUE(page.reason.startsWith(u"resting until 20"_s)) << page.reason.toStdString();
    }
    EXPECT_EQ(skipped, row.skipped);
    EXPECT_EQ(chosen.fromRest, row.fromRest);
    EXPECT_EQ(chosen.cursor.index, row.nextIndex);
    if (row.lines > 0) {
        EXPECT_EQ(chosen.cursor.next, lines.at(row.nextIndex));
    }
}

const ListCursor top{};

INSTANTIATE_TEST_SUITE_P(Runs, Selection,
    ::testing::Values(SelectionCase{"first run from the top", 7, {}, top, 3, {0, 1, 2}, {}, 3},
        SelectionCase{
            "goes on at the cursor", 7, {}, {u"https://d.test/{domain}"_s, 3}, 3, {3, 4, 5}, {}, 6},
        SelectionCase{
            "wraps within a run", 7, {}, {u"https://g.test/{domain}"_s, 6}, 3, {6, 0, 1}, {}, 2},
        SelectionCase{
            "whole list each run", 3, {}, {u"https://b.test/{domain}"_s, 1}, 3, {1, 2, 0}, {}, 1},
        SelectionCase{"fewer lines than pages", 2, {}, top, 5, {0, 1, 0, 1, 0}, {}, 0},
        SelectionCase{"no lines", 0, {}, top, 5, {}, {}, 0},
        SelectionCase{
            "a resting line is passed by", 6, {{1, failing(3, 1)}}, top, 3, {0, 2, 3}, {1}, 4},
        SelectionCase{
            "two failures do not rest it", 6, {{1, failing(2, 1)}}, top, 3, {0, 1, 2}, {}, 3},
        SelectionCase{
            "awake again after 14 days", 6, {{1, failing(3, 14)}}, top, 3, {0, 1, 2}, {}, 3},
        SelectionCase{
            "13 days are not enough", 6, {{1, failing(5, 13)}}, top, 3, {0, 2, 3}, {1}, 4},
        SelectionCase{"woken by the user", 6, {{1, failing(3, 2, 1)}}, top, 3, {0, 1, 2}, {}, 3},
        SelectionCase{"tried after waking, failed again", 6, {{1, failing(4, 1, 2)}}, top, 3,
            {0, 2, 3}, {1}, 4},
        SelectionCase{"resting lines beyond the count are not passed", 6, {{4, failing(3, 1)}}, top,
            3, {0, 1, 2}, {}, 3},
        SelectionCase{"short: filled with those tried longest ago", 5,
            {{0, failing(3, 1)}, {2, failing(3, 5)}, {3, failing(3, 3)}}, top, 4, {1, 4, 2, 3}, {0},
            0, {2, 3}},
        SelectionCase{"all resting: oldest first, then round again", 3,
            {{0, failing(3, 1)}, {1, failing(3, 3)}, {2, failing(3, 2)}}, top, 4, {1, 2, 0, 1}, {},
            0, {1, 2, 0}},
        SelectionCase{"a moved line is found by its text", 5, {}, {u"https://c.test/{domain}"_s, 0},
            2, {2, 3}, {}, 4},
        SelectionCase{"a lost line leaves its place", 5, {}, {u"https://gone.test/{domain}"_s, 3},
            2, {3, 4}, {}, 0},
        SelectionCase{"a place beyond a shortened list is the top", 3, {},
            {u"https://gone.test/{domain}"_s, 9}, 2, {0, 1}, {}, 2}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores here, and the names must stay
        // unique after the replacement.
        std::string name = info.param.name;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Whatever the sizes, ⌈lines ÷ count⌉ runs in a row visit every line, and no
// run visits a line twice while it has lines left.
TEST(Selection, SuccessiveRunsCoverTheWholeList)
{
    // 51, 52 and 53 lie just below, at and just above the largest count, where an error at the
    // wrap would show.
    for (const int size : {1, 5, 51, 52, 53, 70, 110}) {
        for (const int count : {1, 3, 52}) {
            const QStringList lines = lettered(std::min(size, 26));
            QStringList many = lines;
            // Hosts past the 26 letters are numbered: 110 lines add n26 to n109, and 5 lines add
            // none.
            for (int i = int(many.size()); i < size; ++i)
                many.append(u"https://n%1.test/{domain}"_s.arg(i));
            // Rounds up: 53 lines at 52 a run give (53 + 51) / 52 = 2 runs.
            const int runsForAll = (size + count - 1) / count;
            ListCursor cursor;
            QList<QList<int>> runs;
            // Enough runs for windows that start at many places in the list, not just at its top.
            for (int run = 0; run < 3 * runsForAll + 1; ++run) {
                const PageSelection chosen = selectPages(many, cursor, {}, now, count);
                ASSERT_EQ(chosen.pages.size(), count);
                const std::set<int> distinct(chosen.pages.begin(), chosen.pages.end());
                EXPECT_EQ(int(distinct.size()), std::min(size, count)) << size << "/" << count;
                runs.append(chosen.pages);
                cursor = chosen.cursor;
            }
            for (qsizetype first = 0; first + runsForAll <= runs.size(); ++first) {
                std::set<int> seen;
                for (qsizetype run = first; run < first + runsForAll; ++run)
                    seen.insert(runs.at(run).begin(), runs.at(run).end());
                EXPECT_EQ(int(seen.size()), size) << size << "/" << count << " from run " << first;
            }
        }
    }
}

// The rest rule itself is proof's: tests/line_rest_test.cpp.
TEST(Selection, ALineThatCanNeverCountIsPassedByUntilWoken)
{
    const QStringList lines = lettered(2);
    // 30 days is well past the 14 of an ordinary rest, so such a rest cannot be what keeps the
    // line out.
    LineState never{
        .unindexableInARow = 2, .unindexableReason = "noindex", .lastUnindexable = daysBefore(30)};
    const PageSelection passed = selectPages(lines, {}, {{lines.at(0), never}}, now, 1);
    EXPECT_EQ(passed.pages, QList<int>{1});
    ASSERT_EQ(passed.skipped.size(), 1);
    EXPECT_TRUE(
        passed.skipped.front().reason.startsWith(u"can never count: its page says noindex"_s))
        << passed.skipped.front().reason.toStdString();
    // No end of its own, unlike a rest.
    EXPECT_EQ(
        selectPages(lines, {}, {{lines.at(0), never}}, now.addYears(1), 1).pages, QList<int>{1});
    // The counts stay as they were; a wake later than the last noindex result is enough.
    never.wokenAt = daysBefore(1);
    EXPECT_EQ(selectPages(lines, {}, {{lines.at(0), never}}, now, 1).pages, QList<int>{0});
}

TEST(Selection, ARestingLineIsPassedByUntilItsRestEnds)
{
    const QStringList lines = lettered(2);
    const QHash<QString, LineState> states{{lines.at(0), failing(3, 0)}};
    EXPECT_EQ(selectPages(lines, {}, states, now.addDays(14).addSecs(-1), 1).pages, QList<int>{1});
    EXPECT_EQ(selectPages(lines, {}, states, now.addDays(14), 1).pages, QList<int>{0});
}

} // namespace
