// What a run learned of one query page, in the words the record, the history
// and the summaries use. Nothing here depends on Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnel::proof {

enum class Outcome : std::int8_t {
    unknown, // nothing could be observed
    notShown, // no page of the query site was shown in the frame
    shown, // shown, and the domain appears nowhere in it
    named, // shown, and its text names the domain, but nothing links to it
    linked, // shown, and an <a href> goes to the domain or a subdomain of it
    // the program's own request of the address again was refused (403, 429)
    // or met a challenge page: the site turns clients away, which says
    // nothing of the page itself
    blocked,
};

// The word a record line and the history hold: "linked", "named", "shown",
// "not shown", "blocked", "unknown".
constexpr std::string_view outcomeWord(Outcome outcome)
{
    switch (outcome) {
    case Outcome::linked:
        return "linked";
    case Outcome::named:
        return "named";
    case Outcome::shown:
        return "shown";
    case Outcome::notShown:
        return "not shown";
    case Outcome::blocked:
        return "blocked";
    case Outcome::unknown:
        break;
    }
    return "unknown";
}

constexpr std::optional<Outcome> outcomeOfWord(std::string_view word)
{
    for (const Outcome outcome : {Outcome::unknown, Outcome::notShown, Outcome::shown,
             Outcome::named, Outcome::linked, Outcome::blocked}) {
        if (outcomeWord(outcome) == word)
            return outcome;
    }
    return std::nullopt;
}

// What was seen, as text (UTF-8). Empty fields were not observed.
struct Evidence {
    std::string linkHref
        = {}; // the link that speaks for the page: the first followed one, else the first
    std::string linkRel
        = {}; // its rel words of interest: "nofollow", "ugc", "sponsored", space-separated
    // The page's robots words of interest ("noindex", "nofollow"), of its
    // robots meta elements and X-Robots-Tag headers: those for every crawler,
    // then each known crawler's own, e.g. "noindex; googlebot: nofollow".
    std::string robots = {};
    std::string reason = {}; // why a page was not shown, or why nothing is known
    std::string shownAddress = {}; // the address of the document that ended up in the frame
    std::string excerpt = {}; // the text around the first place that names the domain
    // Whether a shown page can be indexed (proof/indexable.h): "yes", "no",
    // "unknown"; empty for a page not shown. The reason beside a "no" or an
    // "unknown": "robots.txt", "noindex", "canonical", "status".
    std::string indexable = {};
    std::string indexReason = {};
    int status = 0; // of the program's own request again; 0: none came
    std::string canonical = {}; // empty: none; "self"; else the other address
    std::string robotsTxt = {}; // what the host's robots.txt says to each known crawler
};

// Whether every crawler follows the link of this evidence: no nofollow, ugc
// or sponsored in its rel, and no nofollow in the robots directives for any
// crawler. The one rule: the history counts and reads by it too.
bool isFollowed(const Evidence &evidence);

// One query page of a run, numbered as the walk numbers it (1 to the count).
struct PageResult {
    std::int32_t page = 0;
    std::string queryTemplate = {}; // the list line it was made from
    std::string address = {}; // the address the walk sent the frame to
    Outcome outcome = Outcome::unknown;
    Evidence evidence;
};

// The ladder a page's link climbs, each rung among the pages of the one
// below: it links to the domain; the link is followed (isFollowed()); the
// page can be indexed (its verdict "yes"); a search engine's own imported
// data records a link from that very address (a record of the host alone
// is not this page's).
enum class Rung : std::int8_t { none, linked, followed, indexable, seen };

// How far up the ladder a page of this outcome and evidence comes; `seen`
// whether the engines' data records a link from its address.
Rung rungOf(Outcome outcome, const Evidence &evidence, bool seen = false);

// How many pages reached each rung (and every rung below it).
struct Ladder {
    std::int32_t linked = 0;
    std::int32_t followed = 0;
    std::int32_t indexable = 0;
    std::int32_t seen = 0;

    void add(Rung rung);
    bool operator==(const Ladder &) const = default;
};

// What a run's pages came to, for the summary line and the notification.
// `shown` counts every page that was shown, whatever it showed; `named` and
// `linked` count the pages of that outcome; `nofollow` the linked pages
// whose link some crawler does not follow (not isFollowed()); `followed` and
// `indexable` the linked pages on those rungs of the Ladder. The ladder's
// last rung, `seen`, needs the history's imported data: add() leaves it, and
// the run's end sets it from what the history knows then.
struct RunCounts {
    std::int32_t requested = 0;
    std::int32_t shown = 0;
    std::int32_t named = 0;
    std::int32_t linked = 0;
    std::int32_t nofollow = 0;
    std::int32_t notShown = 0;
    std::int32_t blocked = 0;
    std::int32_t unknown = 0;
    std::int32_t followed = 0;
    std::int32_t indexable = 0;
    std::int32_t seen = 0;

    void add(const PageResult &result);
    bool operator==(const RunCounts &) const = default;
};

} // namespace tarnel::proof
