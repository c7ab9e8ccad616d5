// When a line of the query-page list rests: one whose page was not shown on
// its last few visits, by runs of any domain, is passed by for a while. The
// history applies it as it records each visit, and the list's selection
// measures against it, so that both say the same. Nothing here depends on Qt.
#pragma once

#include "proof/page_outcome.h"

#include <chrono>
#include <optional>
#include <vector>

namespace tarnel::proof {

using Moment = std::chrono::sys_time<std::chrono::milliseconds>;

// A line whose page was "not shown" this many visits in a row rests...
inline constexpr int restAfterNotShown = 3;
// ...for this long after the last of them, and is then tried once again.
inline constexpr std::chrono::days restFor{14};

struct LineVisit {
    Moment time = {};
    Outcome outcome = Outcome::unknown;
};

// What is known of one line from the runs of every domain.
struct LineState {
    int notShownInARow = 0; // its latest visits whose outcome is known, all "not shown"
    std::optional<Moment> lastVisit = {}; // of those whose outcome is known; none: never
    std::optional<Moment> wokenAt = {}; // when a user last woke it; none: never
};

// A line's state from its latest visits, newest first, and its last wake. A
// visit whose outcome is not known, or that was blocked, counts neither way,
// neither toward a rest nor against a streak of "not shown" around it. (The
// pages of a run that reached no page at all are unknown: offline, no line
// rests.)
LineState lineStateOf(const std::vector<LineVisit> &newestFirst, std::optional<Moment> wokenAt);

// Until when a line in `state` rests; none when it does not rest (any more),
// for instance because a user woke it after its last visit.
std::optional<Moment> restingUntil(const LineState &state);
bool isResting(const LineState &state, Moment now);

} // namespace tarnel::proof
