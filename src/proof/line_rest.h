// When a line of the query-page list rests: one whose page was not shown on
// its last few visits, by runs of any domain, is passed by for a while. The
// history applies it as it records each visit, and the list's selection
// measures against it, so that both say the same. Nothing here depends on Qt.
#pragma once

#include "proof/page_outcome.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tarnel::proof {

using Moment = std::chrono::sys_time<std::chrono::milliseconds>;

// A line whose page was "not shown" this many visits in a row rests...
inline constexpr int restAfterNotShown = 3;
// ...for this long after the last of them, and is then tried once again.
inline constexpr std::chrono::days restFor{14};

// A line whose shown page could not be indexed for good this many visits in
// a row can never count: robots.txt keeps every known crawler out, or the
// page says noindex to each. It is passed by until a user wakes it.
inline constexpr int neverCountsAfter = 2;

struct LineVisit {
    Moment time = {};
    Outcome outcome = Outcome::unknown;
    std::string unindexable = {}; // unindexableWord() of the visit's evidence
};

// "robots.txt" or "noindex" for a shown page that cannot be indexed for that
// reason, "unknown" when that was not learned, else empty (it can be, or it
// was not shown).
std::string unindexableWord(const Evidence &evidence);

// What is known of one line from the runs of every domain.
struct LineState {
    int notShownInARow = 0; // its latest visits whose outcome is known, all "not shown"
    std::optional<Moment> lastVisit = {}; // of those whose outcome is known; none: never
    std::optional<Moment> wokenAt = {}; // when a user last woke it; none: never
    // Its latest shown visits whose page could never count, in a row (a
    // visit not shown, or not judged, counts neither way), and the newest.
    int unindexableInARow = 0;
    std::string unindexableReason = {}; // of the newest of them
    std::optional<Moment> lastUnindexable = {};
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

// Why a line can never count ("robots.txt", "noindex"); empty when it can,
// or when a user woke it since.
std::string neverCountsBecause(const LineState &state);
// Resting, or never counting: the list's selection passes it by.
bool isPassedBy(const LineState &state, Moment now);

} // namespace tarnel::proof
