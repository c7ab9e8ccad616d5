/*
 * Counts how often each reason was given, in a list short-lived searches walk from the front.
 */
#include "proof/reason_tally.h"

#include <algorithm>

namespace tarnel::proof {

void ReasonTally::add(const PageResult &result)
{
    const std::string &reason = result.evidence.reason;
    if (reason.empty())
        return;
    const auto found = std::find_if(m_reasons.begin(), m_reasons.end(),
        [&reason](const auto &counted) { return counted.first == reason; });
    if (found != m_reasons.end())
        ++found->second;
    else
        m_reasons.emplace_back(reason, 1);
}

MainReason ReasonTally::mainReason() const
{
    MainReason main;
    for (const auto &[reason, pages] : m_reasons) {
        // Strictly greater, so counts of 2 and 2 keep the earlier entry; an empty tally returns
        // zero pages.
        if (pages > main.pages)
            main = {.reason = reason, .pages = pages};
    }
    return main;
}

} // namespace tarnel::proof
