/*
 * Translates between the history's Qt types and the proof rules' own, so that the rest rule itself
 * stays in proof: times become optional moments, a template's recent visits become line visits,
 * and the rule's answer comes back as a UTC time.
 */
#include "history/template_rest.h"

namespace tarnel::history {

std::optional<proof::Moment> momentOf(const QDateTime &time)
{
    if (!time.isValid())
        return std::nullopt;
    return proof::Moment(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
}

QDateTime dateTimeOf(const std::optional<proof::Moment> &moment)
{
    if (!moment)
        return {};
    return QDateTime::fromMSecsSinceEpoch(moment->time_since_epoch().count(), Qt::UTC);
}

proof::LineState lineStateOf(const TemplateState &state)
{
    std::vector<proof::LineVisit> visits;
    visits.reserve(std::size_t(state.recent.size()));
    for (const Visit &visit : state.recent) {
        // A visit without a valid time is left out, so the rule may see fewer visits than `recent`
        // holds; the others keep their order.
        if (const std::optional<proof::Moment> time = momentOf(visit.time))
            visits.push_back({.time = *time,
                .outcome = visit.outcome,
                .unindexable = visit.unindexable.toStdString()});
    }
    return proof::lineStateOf(visits, momentOf(state.wokenAt));
}

QDateTime restingUntil(const TemplateState &state)
{
    return dateTimeOf(proof::restingUntil(lineStateOf(state)));
}

} // namespace tarnel::history
