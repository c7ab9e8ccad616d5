// A host's robots.txt as RFC 9309 reads it: groups of user-agent lines and
// their allow and disallow rules, the most specific rule deciding for a path.
// Nothing here depends on Qt or touches the network; the fetch is the
// caller's, and what its answer means is robotsAccessOf().
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnel::proof {

// The parser reads no more than this of a file (RFC 9309 2.5 asks for at
// least 500 KiB), and a fetch follows no more redirects than this (2.3.1.2).
inline constexpr std::size_t robotsTxtLargest = 500 * 1024;
inline constexpr int robotsTxtRedirects = 5;

struct RobotsTxtRule {
    bool allow = false;
    std::string pattern = {}; // normalised (robotsPatternOf), '*' a wildcard
    bool anchored = false; // it ended in '$': the path must end where it does
};

struct RobotsTxtGroup {
    std::vector<std::string> agents = {}; // product tokens in lower case; "*" for any
    std::vector<RobotsTxtRule> rules = {};
};

struct RobotsTxt {
    std::vector<RobotsTxtGroup> groups = {};
};

RobotsTxt parseRobotsTxt(std::string_view body);

// What a fetch of robots.txt came to: rules to read, none at all (a 4xx
// answer, 404 included, or too many redirects: every path allowed), or no
// answer to trust (5xx, or the host unreachable: every path disallowed).
enum class RobotsAccess { rules, allowAll, disallowAll };

// `reached`: an HTTP answer came; `status` is its status after redirects.
RobotsAccess robotsAccessOf(bool reached, int status, bool tooManyRedirects = false);

// Whether the crawler of `productToken` ("Googlebot", any case) may fetch
// `pathAndQuery` ("/a/b?c", as the address has it, fragment left off).
bool isAllowedBy(
    const RobotsTxt &file, std::string_view productToken, std::string_view pathAndQuery);
bool isAllowedBy(RobotsAccess access, const RobotsTxt &file, std::string_view productToken,
    std::string_view pathAndQuery);

// The path and query of an http(s) address as robots.txt rules match them:
// "/" for an empty path, the fragment left off. Empty for anything else.
std::string robotsPathOf(std::string_view address);

// Percent-encoding made comparable (RFC 9309 2.2.2): an encoded printable
// ASCII character other than '%' is decoded, so that "/a%2Fb%3Fc" and
// "/a/b?c" compare equal; other encodings are upper-cased, octets outside
// printable ASCII are encoded. In a pattern a raw '*' stays the wildcard; an
// encoded one, like a path's raw '*' or '$', is "%2A" or "%24".
std::string robotsPathNormalised(std::string_view path);
std::string robotsPatternOf(std::string_view pattern);

} // namespace tarnel::proof
