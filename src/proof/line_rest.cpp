#include "proof/line_rest.h"

namespace tarnel::proof {

LineState lineStateOf(const std::vector<LineVisit> &newestFirst, std::optional<Moment> wokenAt)
{
    LineState line{.wokenAt = wokenAt};
    for (const LineVisit &visit : newestFirst) {
        // A blocked page turned the program's own request away: that says
        // nothing of whether the page shows.
        if (visit.outcome == Outcome::unknown || visit.outcome == Outcome::blocked)
            continue;
        if (!line.lastVisit)
            line.lastVisit = visit.time;
        if (visit.outcome != Outcome::notShown)
            break;
        ++line.notShownInARow;
    }
    for (const LineVisit &visit : newestFirst) {
        if (visit.outcome == Outcome::unknown || visit.outcome == Outcome::notShown
            || visit.unindexable == "unknown")
            continue;
        if (visit.unindexable.empty())
            break;
        if (!line.lastUnindexable) {
            line.lastUnindexable = visit.time;
            line.unindexableReason = visit.unindexable;
        }
        ++line.unindexableInARow;
    }
    return line;
}

std::string unindexableWord(const Evidence &evidence)
{
    if (evidence.indexable == "unknown")
        return "unknown";
    if (evidence.indexable == "no"
        && (evidence.indexReason == "robots.txt" || evidence.indexReason == "noindex"))
        return evidence.indexReason;
    return {};
}

std::string neverCountsBecause(const LineState &state)
{
    if (state.unindexableInARow < neverCountsAfter || !state.lastUnindexable)
        return {};
    if (state.wokenAt && *state.wokenAt >= *state.lastUnindexable)
        return {};
    return state.unindexableReason;
}

bool isPassedBy(const LineState &state, Moment now)
{
    return isResting(state, now) || !neverCountsBecause(state).empty();
}

std::optional<Moment> restingUntil(const LineState &state)
{
    if (state.notShownInARow < restAfterNotShown || !state.lastVisit)
        return std::nullopt;
    if (state.wokenAt && *state.wokenAt >= *state.lastVisit)
        return std::nullopt;
    return *state.lastVisit + restFor;
}

bool isResting(const LineState &state, Moment now)
{
    const std::optional<Moment> until = restingUntil(state);
    return until && now < *until;
}

} // namespace tarnel::proof
