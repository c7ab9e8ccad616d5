// Why a run's pages came to nothing, summed up: the reason its pages gave
// most often (not shown, or nothing known of them). A run that linked
// nowhere is told by it. Nothing here depends on Qt.
#pragma once

#include "proof/page_outcome.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarnel::proof {

struct MainReason {
    std::string reason = {}; // as the record writes it; empty: no page gave one
    std::int32_t pages = 0; // the pages that gave it

    bool operator==(const MainReason &) const = default;
};

class ReasonTally final {
public:
    // A page without a reason (a shown one) counts for none.
    void add(const PageResult &result);
    // The most frequent reason; of equals, the one met first.
    MainReason mainReason() const;

private:
    std::vector<std::pair<std::string, std::int32_t>> m_reasons; // in the order first met
};

} // namespace tarnel::proof
