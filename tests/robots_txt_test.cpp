// robots.txt read as RFC 9309 has it: its examples (section 5), its special
// characters and percent-encoding (2.2.2, 2.2.3), groups and their merging,
// the longest match, and what a fetch's answer means (2.3.1).
#include "proof/robots_txt.h"

#include <gtest/gtest.h>

using namespace tarnel::proof;

namespace {

// RFC 9309 5.1.
constexpr std::string_view simpleExample = "User-Agent: *\n"
                                           "Disallow: *.gif$\n"
                                           "Disallow: /example/\n"
                                           "Allow: /publications/\n"
                                           "\n"
                                           "User-Agent: foobot\n"
                                           "Disallow:/\n"
                                           "Allow:/example/page.html\n"
                                           "Allow:/example/allowed.gif\n"
                                           "\n"
                                           "User-Agent: barbot\n"
                                           "User-Agent: bazbot\n"
                                           "Disallow: /example/page.html\n"
                                           "\n"
                                           "User-Agent: quxbot\n"
                                           "\n"
                                           "EOF\n";

// RFC 9309 5.2.
constexpr std::string_view longestMatchExample = "User-Agent: foobot\n"
                                                 "Allow: /example/page/\n"
                                                 "Disallow: /example/page/disallowed.gif\n";

// One question put to one file, with the answer expected. The rows below set the fields by name,
// which C++ accepts only in the order declared here.
struct Case {
    const char *name;
    // The whole text of a robots.txt. A view is enough, since the rows point at constants and
    // literals that live as long as the program.
    std::string_view file;
    // The crawler's product token, without a version. Case does not count: "FooBot" falls in
    // foobot's group. A token the file does not name gets the * group, if there is one.
    const char *agent;
    // The path with its query, as an address carries it. It may be percent-encoded, and has to
    // match a rule that spells the same character otherwise, as %e3 and %E3 do.
    const char *path;
    bool allowed;
};

const Case cases[] = {
    // 5.1: the * group for crawlers of no group of their own.
    {.name = "star gif anchored",
        .file = simpleExample,
        .agent = "otherbot",
        .path = "/a/b.gif",
        .allowed = false},
    {.name = "star gif not at end",
        .file = simpleExample,
        .agent = "otherbot",
        .path = "/a/b.gif?x",
        .allowed = true},
    {.name = "star example",
        .file = simpleExample,
        .agent = "otherbot",
        .path = "/example/x",
        .allowed = false},
    {.name = "star publications",
        .file = simpleExample,
        .agent = "otherbot",
        .path = "/publications/",
        .allowed = true},
    {.name = "star elsewhere",
        .file = simpleExample,
        .agent = "otherbot",
        .path = "/",
        .allowed = true},
    // foobot's own group, and nothing of the * group.
    {.name = "foobot root",
        .file = simpleExample,
        .agent = "foobot",
        .path = "/",
        .allowed = false},
    {.name = "foobot page",
        .file = simpleExample,
        .agent = "FooBot",
        .path = "/example/page.html",
        .allowed = true},
    {.name = "foobot allowed gif",
        .file = simpleExample,
        .agent = "foobot",
        .path = "/example/allowed.gif",
        .allowed = true},
    {.name = "foobot other gif",
        .file = simpleExample,
        .agent = "foobot",
        .path = "/example/other.gif",
        .allowed = false},
    // Two user-agent lines, one group.
    {.name = "barbot page",
        .file = simpleExample,
        .agent = "barbot",
        .path = "/example/page.html",
        .allowed = false},
    {.name = "bazbot page",
        .file = simpleExample,
        .agent = "bazbot",
        .path = "/example/page.html",
        .allowed = false},
    {.name = "bazbot gif",
        .file = simpleExample,
        .agent = "bazbot",
        .path = "/x.gif",
        .allowed = true},
    // An empty group allows everything, and the * group is not consulted.
    {.name = "quxbot",
        .file = simpleExample,
        .agent = "quxbot",
        .path = "/example/x.gif",
        .allowed = true},
    // 5.2.
    {.name = "longest allow",
        .file = longestMatchExample,
        .agent = "foobot",
        .path = "/example/page/",
        .allowed = true},
    {.name = "longest disallow",
        .file = longestMatchExample,
        .agent = "foobot",
        .path = "/example/page/disallowed.gif",
        .allowed = false},
    // The tie goes to allow, in either order.
    {.name = "tie allow first",
        .file = "user-agent: *\nallow: /page\ndisallow: /page\n",
        .agent = "a",
        .path = "/page",
        .allowed = true},
    {.name = "tie disallow first",
        .file = "user-agent: *\ndisallow: /page\nallow: /page\n",
        .agent = "a",
        .path = "/page",
        .allowed = true},
    {.name = "longer disallow beats allow",
        .file = "user-agent: *\nallow: /p\ndisallow: /page\n",
        .agent = "a",
        .path = "/page",
        .allowed = false},
    {.name = "wildcard counts as written",
        .file = "user-agent: *\nallow: /*.html\ndisallow: /a/\n",
        .agent = "a",
        .path = "/a/b.html",
        .allowed = true},
    // 2.2.3: $ and *, and their encoded forms as literals.
    {.name = "anchored exact",
        .file = "user-agent: *\ndisallow: /\nallow: /this/path/exactly$\n",
        .agent = "a",
        .path = "/this/path/exactly",
        .allowed = true},
    {.name = "anchored longer",
        .file = "user-agent: *\ndisallow: /\nallow: /this/path/exactly$\n",
        .agent = "a",
        .path = "/this/path/exactly/more",
        .allowed = false},
    {.name = "encoded star literal",
        .file = "user-agent: *\ndisallow: /path/file-with-a-%2A.html\n",
        .agent = "a",
        .path = "/path/file-with-a-*.html",
        .allowed = false},
    {.name = "encoded star not wild",
        .file = "user-agent: *\ndisallow: /path/file-with-a-%2A.html\n",
        .agent = "a",
        .path = "/path/file-with-a-b.html",
        .allowed = true},
    {.name = "dollar inside literal",
        .file = "user-agent: *\ndisallow: /a$b\n",
        .agent = "a",
        .path = "/a$b",
        .allowed = false},
    // 2.2.2's table of percent-encoding.
    {.name = "query as is",
        .file = "user-agent: *\ndisallow: /foo/bar?baz=quz\n",
        .agent = "a",
        .path = "/foo/bar?baz=quz",
        .allowed = false},
    {.name = "reserved encoded in path",
        .file = "user-agent: *\ndisallow: /foo/bar?baz=https://foo.bar\n",
        .agent = "a",
        .path = "/foo/bar?baz=https%3A%2F%2Ffoo.bar",
        .allowed = false},
    {.name = "utf-8 raw in rule",
        .file = "user-agent: *\ndisallow: /foo/bar/\xE3\x83\x84\n",
        .agent = "a",
        .path = "/foo/bar/%E3%83%84",
        .allowed = false},
    {.name = "utf-8 encoded in both",
        .file = "user-agent: *\ndisallow: /foo/bar/%E3%83%84\n",
        .agent = "a",
        .path = "/foo/bar/%e3%83%84",
        .allowed = false},
    {.name = "unreserved encoded in rule",
        .file = "user-agent: *\ndisallow: /foo/bar/%62%61%7A\n",
        .agent = "a",
        .path = "/foo/bar/baz",
        .allowed = false},
    // Groups: the product token, any case, before a version; merged groups; * only as fallback.
    {.name = "token before version",
        .file = "User-agent: Googlebot/2.1\nDisallow: /\n",
        .agent = "googlebot",
        .path = "/x",
        .allowed = false},
    {.name = "token whole",
        .file = "User-agent: Googlebot-News\nDisallow: /\n",
        .agent = "googlebot",
        .path = "/x",
        .allowed = true},
    {.name = "groups merged",
        .file = "user-agent: bingbot\ndisallow: /a\n\nuser-agent: *\ndisallow: /b\n\nuser-agent: "
                "BINGBOT\ndisallow: /c\n",
        .agent = "bingbot",
        .path = "/c",
        .allowed = false},
    {.name = "merged, star left out",
        .file = "user-agent: bingbot\ndisallow: /a\n\nuser-agent: *\ndisallow: /b\n",
        .agent = "bingbot",
        .path = "/b",
        .allowed = true},
    {.name = "no group at all",
        .file = "user-agent: other\ndisallow: /\n",
        .agent = "bingbot",
        .path = "/",
        .allowed = true},
    {.name = "rules before any agent",
        .file = "disallow: /\nuser-agent: *\nallow: /x\n",
        .agent = "a",
        .path = "/",
        .allowed = true},
    {.name = "sitemap inside a group",
        .file = "user-agent: a\nsitemap: http://x/s.xml\nuser-agent: b\ndisallow: /\n",
        .agent = "a",
        .path = "/",
        .allowed = false},
    {.name = "empty disallow",
        .file = "user-agent: *\ndisallow:\n",
        .agent = "a",
        .path = "/",
        .allowed = true},
    {.name = "comments and blanks",
        .file = "\xEF\xBB\xBF# top\r\nUSER-AGENT : * # all\r\n  Disallow :  /private  # no\r\n",
        .agent = "a",
        .path = "/private/x",
        .allowed = false},
    {.name = "case of path matters",
        .file = "user-agent: *\ndisallow: /Private\n",
        .agent = "a",
        .path = "/private",
        .allowed = true},
    {.name = "robots.txt itself",
        .file = "user-agent: *\ndisallow: /\n",
        .agent = "a",
        .path = "/robots.txt",
        .allowed = true},
    {.name = "many wildcards",
        .file = "user-agent: *\ndisallow: /*a*b*c*d$\n",
        .agent = "a",
        .path = "/xaxbxcxd",
        .allowed = false},
};

TEST(RobotsTxt, RfcCases)
{
    for (const Case &c : cases) {
        const RobotsTxt file = parseRobotsTxt(c.file);
        // EXPECT rather than ASSERT lets the rows after a failed one run. The name tells which row
        // failed, as the source line is the same for them all.
        EXPECT_EQ(isAllowedBy(file, c.agent, c.path), c.allowed) << c.name;
    }
}

// Builds a file that crosses the limit by a few bytes, then shortens the same file to fit, so the
// limit alone accounts for the two different answers.
TEST(RobotsTxt, ReadsNoMoreThanItsLimit)
{
    std::string body = "user-agent: *\n";
    // The padding ends four bytes short of the limit. The next append puts its line break and
    // "dis" within it and "allow: /" beyond, so a reader that stops at the limit is left with a
    // last line that is no rule. If the text were read on, the path would be disallowed.
    body.append(robotsTxtLargest - body.size() - 4, '#');
    body.append("\ndisallow: /\n"); // past the limit
    EXPECT_TRUE(isAllowedBy(parseRobotsTxt(body), "a", "/"));
    // Takes out 100 of the # signs, which start at byte 14, so the user-agent line stays whole.
    // The file was 9 bytes over the limit and is now 91 under it, and the disallow counts.
    body.erase(20, 100);
    EXPECT_FALSE(isAllowedBy(parseRobotsTxt(body), "a", "/"));
}

TEST(RobotsTxt, FetchAnswers)
{
    // The rows below fill the fields by position, so the order here and there must change
    // together. The two bools are the trap: swapping them would still compile.
    struct Answer {
        bool reached;
        int status;
        bool tooManyRedirects;
        RobotsAccess access;
    };
    // 404, 403 and 410 mean there is no file to obey, so all is open. 500, 503 and a host not
    // reached leave the rules unknown, so all is closed. A chain of redirects given up counts with
    // the first kind.
    const Answer answers[] = {
        {true, 200, false, RobotsAccess::rules},
        {true, 404, false, RobotsAccess::allowAll},
        {true, 403, false, RobotsAccess::allowAll},
        {true, 410, false, RobotsAccess::allowAll},
        {true, 500, false, RobotsAccess::disallowAll},
        {true, 503, false, RobotsAccess::disallowAll},
        {false, 0, false, RobotsAccess::disallowAll},
        {true, 301, true, RobotsAccess::allowAll},
    };
    // No two rows share a status, so printing it is enough to name the row that failed.
    for (const Answer &answer : answers)
        EXPECT_EQ(
            robotsAccessOf(answer.reached, answer.status, answer.tooManyRedirects), answer.access)
            << answer.status;
    // In both checks the text says the opposite of the access, so the answer can come only from
    // the access: disallowAll closes a file that allows /, and allowAll opens one that disallows
    // it.
    const RobotsTxt allowAll = parseRobotsTxt("user-agent: *\nallow: /\n");
    EXPECT_FALSE(isAllowedBy(RobotsAccess::disallowAll, allowAll, "googlebot", "/"));
    EXPECT_TRUE(isAllowedBy(
        RobotsAccess::allowAll, parseRobotsTxt("user-agent: *\ndisallow: /\n"), "googlebot", "/"));
}

// Rules are matched against path and query, so the scheme, host, port and fragment have to go and
// the query has to stay.
TEST(RobotsTxt, PathOfAnAddress)
{
    // An address with no path asks for the root, so that disallow: / matches it.
    EXPECT_EQ(robotsPathOf("http://a.example"), "/");
    EXPECT_EQ(robotsPathOf("https://a.example:8080/x/y?q=1#top"), "/x/y?q=1");
    // The slash is put in before the query, as a rule that begins with / would otherwise not match
    // "?q".
    EXPECT_EQ(robotsPathOf("http://a.example?q"), "/?q");
    // For this ftp address the result is empty, which cannot be mistaken for the root, "/".
    EXPECT_EQ(robotsPathOf("ftp://a.example/x"), "");
}

} // namespace
