/*
 * Turns the text of a robots.txt into groups of rules and decides from them whether a path may be
 * fetched. Parsing stores each pattern already normalised, and the check puts the path through the
 * same normalisation, because the matcher compares plain octets and would miss equal paths spelled
 * differently. The result of a fetch is first mapped to an access value, and the parsed rules are
 * consulted only when that value says there are rules to read. Nothing is kept between calls.
 */
#include "proof/robots_txt.h"

#include <algorithm>

namespace tarnel::proof {

namespace {

// Folds ASCII only and ignores the locale, so the bytes of a UTF-8 sequence pass through
// unchanged.
char lowerCase(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerCase);
    return out;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lowerCase(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

void appendEncoded(std::string &out, unsigned char octet)
{
    constexpr char digits[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(digits[octet >> 4]);
    out.push_back(digits[octet & 0xF]);
}

// Both sides of a comparison in one form; `pattern` keeps raw '*' special.
std::string normalised(std::string_view text, bool pattern)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto octet = static_cast<unsigned char>(text[i]);
        bool decoded = false;
        // An escape needs two hex digits after it. Otherwise the '%' is taken literally, so "%zz"
        // becomes "%25zz" and a trailing "%4" becomes "%254".
        if (octet == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%2f" gives 2 * 16 + 15 = 0x2F, written as a plain '/'. The loop's own increment
                // steps past the third character.
                octet = static_cast<unsigned char>(high * 16 + low);
                decoded = true;
                i += 2;
            }
        }
        const bool printable = octet > 0x20 && octet < 0x7F;
        // These stay encoded even though printable: a decoded '*' must not turn into a wildcard,
        // and a bare '%' in the output would look like the start of an escape.
        const bool special
            = octet == '%' || octet == '$' || (octet == '*' && (decoded || !pattern));
        if (!printable || special)
            appendEncoded(out, octet);
        else
            out.push_back(char(octet));
    }
    return out;
}

// Whether `path` starts with what `pattern` matches ('*' any run of octets),
// and, `anchored`, ends there. The offsets still in play are kept in order,
// so that a long pattern of wildcards costs no more than its length times
// the path's.
bool matches(std::string_view pattern, bool anchored, std::string_view path)
{
    std::vector<std::size_t> offsets{0};
    std::vector<std::size_t> next;
    for (const char c : pattern) {
        next.clear();
        if (c == '*') {
            // A wildcard may match nothing, so the smallest offset itself stays in play, and
            // starting there covers whatever the larger ones could reach.
            for (std::size_t at = offsets.front(); at <= path.size(); ++at)
                next.push_back(at);
        } else {
            for (const std::size_t at : offsets) {
                if (at < path.size() && path[at] == c)
                    next.push_back(at + 1);
            }
        }
        if (next.empty())
            return false;
        offsets.swap(next);
    }
    // The last offset is the largest, so it alone tells whether a match can end at the path's end.
    // Unanchored, "/a" also matches "/ab".
    return !anchored || offsets.back() == path.size();
}

// The product token of a user-agent line: its leading letters, '_' and '-'
// (RFC 9309 2.2.1), "Googlebot/2.1" being Googlebot's.
std::string productTokenOf(std::string_view value)
{
    if (value.starts_with('*'))
        return "*";
    std::size_t end = 0;
    while (end < value.size()) {
        const char c = lowerCase(value[end]);
        if (!((c >= 'a' && c <= 'z') || c == '_' || c == '-'))
            break;
        ++end;
    }
    // A value with no leading token character gives an empty string, which the parser does not
    // store as an agent.
    return lower(value.substr(0, end));
}

} // namespace

std::string robotsPathNormalised(std::string_view path)
{
    return normalised(path, false);
}

std::string robotsPatternOf(std::string_view pattern)
{
    return normalised(pattern, true);
}

RobotsTxt parseRobotsTxt(std::string_view body)
{
    body = body.substr(0, robotsTxtLargest);
    // A UTF-8 byte order mark would otherwise stick to the first key and hide a user-agent line
    // there.
    if (body.starts_with("\xEF\xBB\xBF"))
        body.remove_prefix(3);
    RobotsTxt file;
    bool inAgents = false; // the last line read was a user-agent line
    while (!body.empty()) {
        const std::size_t end = std::min(body.find_first_of("\r\n"), body.size());
        std::string_view line = body.substr(0, end);
        body.remove_prefix(end);
        // Takes "\r\n", "\n" or a lone "\r" as one line end. At least one byte goes whenever text
        // remains, so the loop ends.
        if (!body.empty() && body.front() == '\r')
            body.remove_prefix(1);
        if (!body.empty() && body.front() == '\n')
            body.remove_prefix(1);
        line = line.substr(0, line.find('#'));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string key = lower(trimmed(line.substr(0, colon)));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (key == "user-agent") {
            // Consecutive user-agent lines share a group. It is opened before the token is read,
            // so rules under an unusable name land in a group without agents instead of joining
            // the previous one.
            if (!inAgents)
                file.groups.emplace_back();
            inAgents = true;
            if (std::string token = productTokenOf(value); !token.empty())
                file.groups.back().agents.push_back(std::move(token));
            continue;
        }
        if (key != "allow" && key != "disallow")
            continue; // sitemap, crawl-delay and the like neither end nor join a group
        // Cleared before the empty-value test, so that even an empty disallow closes the list of
        // agents and the next user-agent line opens a new group.
        inAgents = false;
        // Rules before any user-agent line belong to no group; an empty path
        // is no rule (an empty disallow allows everything).
        if (file.groups.empty() || value.empty())
            continue;
        RobotsTxtRule rule{.allow = key == "allow"};
        std::string_view pattern = value;
        // The '$' must come off before normalisation, which would encode it as "%24". "/a$" is
        // stored as "/a" with the anchor set.
        if (pattern.ends_with('$')) {
            rule.anchored = true;
            pattern.remove_suffix(1);
        }
        rule.pattern = robotsPatternOf(pattern);
        file.groups.back().rules.push_back(std::move(rule));
    }
    return file;
}

RobotsAccess robotsAccessOf(bool reached, int status, bool tooManyRedirects)
{
    if (tooManyRedirects)
        return RobotsAccess::allowAll;
    // Without an answer the status is not looked at. Codes below 200 are treated like server
    // errors.
    if (!reached || status >= 500 || status < 200)
        return RobotsAccess::disallowAll;
    if (status >= 400)
        return RobotsAccess::allowAll;
    // A 3xx left here was not followed: nothing to read, as if unavailable.
    return status >= 300 ? RobotsAccess::allowAll : RobotsAccess::rules;
}

bool isAllowedBy(
    const RobotsTxt &file, std::string_view productToken, std::string_view pathAndQuery)
{
    if (pathAndQuery == "/robots.txt")
        return true;
    // Only lower-cased, not cut at a '/' as the file's agents are, so callers must pass the bare
    // token without a version.
    const std::string token = lower(productToken);
    // Every group of the crawler's own token, merged; else every "*" group.
    std::vector<const RobotsTxtGroup *> chosen;
    for (const std::string_view wanted : {std::string_view(token), std::string_view("*")}) {
        for (const RobotsTxtGroup &group : file.groups) {
            if (std::find(group.agents.begin(), group.agents.end(), wanted) != group.agents.end())
                chosen.push_back(&group);
        }
        // The "*" groups are searched only if no group names the token; a group naming it shuts
        // them out even when it has no rules.
        if (!chosen.empty())
            break;
    }
    const std::string path = robotsPathNormalised(pathAndQuery.empty() ? "/" : pathAndQuery);
    // The longest pattern that matches wins; on a tie, allow.
    std::size_t longest = 0;
    // Stays true when no group applies or no rule matches.
    bool allowed = true;
    bool any = false;
    for (const RobotsTxtGroup *group : chosen) {
        for (const RobotsTxtRule &rule : group->rules) {
            // Counted in normalised octets, where "%20" is three; the stripped '$' counts again,
            // so "/a$" (3) outranks "/a" (2).
            const std::size_t length = rule.pattern.size() + (rule.anchored ? 1 : 0);
            // Skips the matching for rules that could not change the result: shorter ones, and
            // ties once the answer is already allow.
            if (any && (length < longest || (length == longest && allowed)))
                continue;
            if (!matches(rule.pattern, rule.anchored, path))
                continue;
            // With disallow "/p" (2) and allow "/p/x" (4), "/p/x/1" is allowed in whichever order
            // the rules come.
            allowed = any && length == longest ? allowed || rule.allow : rule.allow;
            longest = length;
            any = true;
        }
    }
    return allowed;
}

bool isAllowedBy(RobotsAccess access, const RobotsTxt &file, std::string_view productToken,
    std::string_view pathAndQuery)
{
    switch (access) {
    case RobotsAccess::allowAll:
        return true;
    case RobotsAccess::disallowAll:
        return false;
    case RobotsAccess::rules:
        break;
    }
    return isAllowedBy(file, productToken, pathAndQuery);
}

std::string robotsPathOf(std::string_view address)
{
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos)
        return {};
    const std::string name = lower(address.substr(0, scheme));
    if (name != "http" && name != "https")
        return {};
    std::string_view rest = address.substr(scheme + 3);
    rest = rest.substr(0, rest.find('#'));
    const std::size_t pathStart = rest.find_first_of("/?");
    if (pathStart == std::string_view::npos)
        return "/";
    rest.remove_prefix(pathStart);
    return rest.starts_with('?') ? "/" + std::string(rest) : std::string(rest);
}

} // namespace tarnel::proof
