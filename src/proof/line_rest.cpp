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
    return line;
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
