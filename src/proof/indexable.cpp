#include "proof/indexable.h"

#include <algorithm>

namespace tarnel::proof {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

// Whether the rules for every crawler, or for `crawler` itself, say noindex.
bool saysNoindex(const std::vector<RobotsRule> &rules, std::string_view crawler)
{
    std::string contents;
    for (const RobotsRule &rule : rules) {
        if (rule.crawler.empty() || lower(rule.crawler) == crawler)
            contents.append(rule.content).push_back(',');
    }
    return robotsWordsOfInterest(contents).starts_with("noindex");
}

struct Parts {
    std::string scheme = {};
    std::string authority = {}; // host[:port], lower case, no default port
    std::string rest = {}; // path and query
};

std::optional<Parts> partsOf(std::string_view address)
{
    const std::size_t colon = address.find("://");
    if (colon == std::string_view::npos)
        return std::nullopt;
    Parts parts{.scheme = lower(address.substr(0, colon))};
    if (parts.scheme != "http" && parts.scheme != "https")
        return std::nullopt;
    std::string_view rest = address.substr(colon + 3);
    rest = rest.substr(0, rest.find('#'));
    const std::size_t end = std::min(rest.find_first_of("/?"), rest.size());
    std::string_view authority = rest.substr(0, end);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (authority.empty())
        return std::nullopt;
    parts.authority = lower(authority);
    const std::string defaultPort = parts.scheme == "https" ? ":443" : ":80";
    if (parts.authority.ends_with(defaultPort))
        parts.authority.resize(parts.authority.size() - defaultPort.size());
    parts.rest = robotsPathNormalised(robotsPathOf(address));
    return parts;
}

} // namespace

std::string comparableAddress(std::string_view address)
{
    const std::optional<Parts> parts = partsOf(address);
    return parts ? parts->scheme + "://" + parts->authority + parts->rest : std::string();
}

std::string robotsOriginOf(std::string_view address)
{
    const std::optional<Parts> parts = partsOf(address);
    return parts ? parts->scheme + "://" + parts->authority : std::string();
}

std::array<bool, 3> robotsTxtAllows(const RobotsTxtCopy &copy, std::string_view address)
{
    const RobotsTxt file
        = copy.access == RobotsAccess::rules ? parseRobotsTxt(copy.body) : RobotsTxt{};
    const std::string path = robotsPathOf(address);
    std::array<bool, 3> allows{};
    for (std::size_t i = 0; i < allows.size(); ++i)
        allows.at(i) = isAllowedBy(copy.access, file, knownCrawlers[i], path);
    return allows;
}

Indexability indexabilityOf(const IndexEvidence &evidence)
{
    Indexability result;
    const std::string self = comparableAddress(evidence.address);
    if (const std::string canonical = comparableAddress(evidence.canonical); !canonical.empty())
        result.canonical = canonical == self ? "self" : canonical;

    std::array<bool, 3> allowed{true, true, true};
    if (evidence.robotsTxt) {
        allowed = robotsTxtAllows(*evidence.robotsTxt, evidence.address);
        for (std::size_t i = 0; i < allowed.size(); ++i) {
            if (!result.robotsTxt.empty())
                result.robotsTxt.append(", ");
            result.robotsTxt.append(knownCrawlers[i])
                .append(allowed.at(i) ? " allowed" : " disallowed");
        }
        if (evidence.robotsTxt->access != RobotsAccess::rules)
            result.robotsTxt.append(" (HTTP ")
                .append(evidence.robotsTxt->status > 0 ? std::to_string(evidence.robotsTxt->status)
                                                       : std::string("none"))
                .append(")");
    }
    bool anyRobotsTxt = false;
    bool everyOneOut = true;
    bool everyNoindex = true;
    for (std::size_t i = 0; i < allowed.size(); ++i) {
        const bool noindex = saysNoindex(evidence.robots, knownCrawlers[i]);
        anyRobotsTxt = anyRobotsTxt || !allowed.at(i);
        everyNoindex = everyNoindex && noindex;
        everyOneOut = everyOneOut && (!allowed.at(i) || noindex);
    }
    const auto verdict = [&](std::string_view word, std::string_view reason) {
        result.verdict = word;
        result.reason = reason;
        return result;
    };
    if (!evidence.answered)
        return verdict(indexableUnknown, becauseStatus);
    if (evidence.status < 200 || evidence.status >= 300)
        return verdict(indexableNo, becauseStatus);
    // A crawler kept out by robots.txt never reads the page's noindex.
    if (everyOneOut && anyRobotsTxt)
        return verdict(indexableNo, becauseRobotsTxt);
    if (everyNoindex)
        return verdict(indexableNo, becauseNoindex);
    if (!result.canonical.empty() && result.canonical != "self")
        return verdict(indexableNo, becauseCanonical);
    if (!evidence.robotsTxt)
        return verdict(indexableUnknown, becauseRobotsTxt);
    return verdict(indexableYes, {});
}

} // namespace tarnel::proof
