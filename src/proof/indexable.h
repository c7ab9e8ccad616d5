// Whether a shown query page can be indexed: what its answer, its robots
// directives, its rel=canonical and its host's robots.txt say to the known
// crawlers. A pure function of what was learned; nothing here depends on Qt.
#pragma once

#include "proof/observation.h"
#include "proof/robots_txt.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnel::proof {

// The words a record line and the history hold.
inline constexpr std::string_view indexableYes = "yes";
inline constexpr std::string_view indexableNo = "no";
inline constexpr std::string_view indexableUnknown = "unknown";
// Why not (or why not known).
inline constexpr std::string_view becauseRobotsTxt = "robots.txt";
inline constexpr std::string_view becauseNoindex = "noindex";
inline constexpr std::string_view becauseCanonical = "canonical";
inline constexpr std::string_view becauseStatus = "status";

// The host's robots.txt as fetched: how, and its rules.
struct RobotsTxtCopy {
    std::string origin = {}; // "https://host" or "http://host:port"
    std::int64_t fetchedAtMs = 0; // since the epoch, UTC
    RobotsAccess access = RobotsAccess::disallowAll;
    int status = 0; // of the answer; 0: none came
    std::string body = {}; // at most robotsTxtLargest bytes
};

// How often a host's robots.txt is fetched again.
inline constexpr std::int64_t robotsTxtKeptMs = 7LL * 24 * 60 * 60 * 1000;
// ...when it could not be had (a 5xx answer, none at all): the copy keeps
// everything out, as RFC 9309 says, but a host down for a while is asked
// again on its next visit after a day, not after a week.
inline constexpr std::int64_t robotsTxtUnreachableKeptMs = 24LL * 60 * 60 * 1000;

// How long `copy` stands before the host's robots.txt is fetched again.
constexpr std::int64_t robotsTxtKeptMsOf(const RobotsTxtCopy &copy)
{
    return copy.access == RobotsAccess::disallowAll ? robotsTxtUnreachableKeptMs : robotsTxtKeptMs;
}

struct IndexEvidence {
    bool answered = false; // the address, asked again, answered
    int status = 0; // that answer's status, after redirects
    std::vector<RobotsRule> robots = {}; // its robots meta elements and X-Robots-Tag rules
    std::string address = {}; // the document's own address
    std::string canonical = {}; // its rel=canonical, resolved; empty: none
    std::optional<RobotsTxtCopy> robotsTxt = {}; // none: not fetched
};

struct Indexability {
    std::string_view verdict = indexableUnknown;
    std::string_view reason = {}; // empty for yes
    std::string canonical = {}; // empty: none; "self"; else the other address
    std::string robotsTxt = {}; // e.g. "googlebot allowed, baiduspider disallowed, bingbot allowed"
};

// "no" when the answer is an error (status), when robots.txt keeps every
// known crawler out (robots.txt), when the page says noindex to each of
// them (noindex), or each is kept out one way or the other (robots.txt),
// or when its canonical form is another address (canonical: the address
// that links is not the one indexed); "unknown" when the answer or
// robots.txt is not known; else "yes".
Indexability indexabilityOf(const IndexEvidence &evidence);

// For each known crawler, in their order, whether robots.txt lets it fetch `address`.
std::array<bool, 3> robotsTxtAllows(const RobotsTxtCopy &copy, std::string_view address);

// An http(s) address in one form for comparing: scheme and host in lower
// case, no default port, no fragment, "/" for an empty path, its
// percent-encoding as robotsPathNormalised() has it. Empty for anything else.
std::string comparableAddress(std::string_view address);

// The origin whose robots.txt speaks for `address` ("http://host:port" as
// comparableAddress() writes it); empty for anything but http(s).
std::string robotsOriginOf(std::string_view address);

} // namespace tarnel::proof
