// Whether a shown page can be indexed, from its answer, its robots
// directives, its canonical address and its host's robots.txt, as a table.
#include "proof/indexable.h"

#include <gtest/gtest.h>

using namespace tarnel::proof;

namespace {

// Feeds hand-made evidence about one page to indexabilityOf and checks the verdict, the reason and
// the canonical it gives back. The evidence starts from answered(), a page that returned 200 under
// an empty robots.txt, and with() alters a copy of it, so a table row spells out just what sets it
// apart from an indexable page. Two further tests check the robots.txt summary crawler by crawler,
// and the address functions that bring equal addresses to one form.
RobotsTxtCopy robotsTxt(
    std::string body, RobotsAccess access = RobotsAccess::rules, int status = 200)
{
    return {
        .origin = "http://q.example", .access = access, .status = status, .body = std::move(body)};
}

struct Case {
    const char *name;
    IndexEvidence evidence;
    std::string_view verdict;
    std::string_view reason;
    const char *canonical = "";
};

// Shares its origin with robotsTxt(), and its path lies under /rank/, which the row that keeps all
// crawlers out disallows.
const std::string page = "http://q.example/rank/shop.example";

// A copy with an empty body means a robots.txt that was read and forbids nothing; std::nullopt
// means none was fetched, which makes the verdict unknown instead of yes.
IndexEvidence answered(std::optional<RobotsTxtCopy> copy = robotsTxt(""))
{
    return {.answered = true, .status = 200, .address = page, .robotsTxt = std::move(copy)};
}

template <typename Change> IndexEvidence with(Change change, IndexEvidence evidence = answered())
{
    change(evidence);
    return evidence;
}

TEST(Indexable, Verdicts)
{
    // A page is out only when googlebot, baiduspider and bingbot are all kept out: one barred
    // crawler still leaves the verdict at yes.
    const Case cases[] = {
        {"open", answered(), indexableYes, {}},
        {"no answer", with([](auto &e) { e.answered = false; }), indexableUnknown, becauseStatus},
        {"error status", with([](auto &e) { e.status = 404; }), indexableNo, becauseStatus},
        {"redirect left", with([](auto &e) { e.status = 301; }), indexableNo, becauseStatus},
        {"robots.txt not fetched", answered(std::nullopt), indexableUnknown, becauseRobotsTxt},
        {"robots.txt keeps all out", answered(robotsTxt("user-agent: *\ndisallow: /rank/\n")),
            indexableNo, becauseRobotsTxt},
        {"robots.txt keeps one out", answered(robotsTxt("user-agent: googlebot\ndisallow: /\n")),
            indexableYes, {}},
        {"robots.txt 404", answered(robotsTxt("", RobotsAccess::allowAll, 404)), indexableYes, {}},
        {"robots.txt 503", answered(robotsTxt("", RobotsAccess::disallowAll, 503)), indexableNo,
            becauseRobotsTxt},
        {"robots.txt unreachable", answered(robotsTxt("", RobotsAccess::disallowAll, 0)),
            indexableNo, becauseRobotsTxt},
        {"noindex meta", with([](auto &e) { e.robots = {{.content = "noindex, follow"}}; }),
            indexableNo, becauseNoindex},
        {"none meta", with([](auto &e) { e.robots = {{.content = "none"}}; }), indexableNo,
            becauseNoindex},
        {"noindex for googlebot only",
            with([](auto &e) { e.robots = {{.crawler = "googlebot", .content = "noindex"}}; }),
            indexableYes, {}},
        {"noindex for each crawler", with([](auto &e) {
             // The mixed case of BaiduSpider and the missing space in "noindex,nofollow" must not
             // hide a directive.
             e.robots = {{.crawler = "googlebot", .content = "noindex"},
                 {.crawler = "BaiduSpider", .content = "noindex"},
                 {.crawler = "bingbot", .content = "noindex,nofollow"}};
         }),
            indexableNo, becauseNoindex},
        {"nofollow is no noindex", with([](auto &e) { e.robots = {{.content = "nofollow"}}; }),
            indexableYes, {}},
        {"one out by robots.txt, the rest by noindex",
            with(
                [](auto &e) {
                    // Neither source bars all three crawlers alone, but together they leave none;
                    // the reason then names robots.txt, not noindex.
                    e.robots = {{.crawler = "baiduspider", .content = "noindex"},
                        {.crawler = "bingbot", .content = "noindex"}};
                },
                answered(robotsTxt("user-agent: googlebot\ndisallow: /\n"))),
            indexableNo, becauseRobotsTxt},
        {"canonical self",
            with([](auto &e) { e.canonical = "HTTP://Q.example:80/rank/shop%2Eexample#x"; }),
            indexableYes, {}, "self"},
        {"canonical elsewhere", with([](auto &e) { e.canonical = "http://q.example/rank/"; }),
            indexableNo, becauseCanonical, "http://q.example/rank/"},
        {"canonical not http", with([](auto &e) { e.canonical = "javascript:x"; }), indexableYes,
            {}},
    };
    for (const Case &c : cases) {
        const Indexability result = indexabilityOf(c.evidence);
        EXPECT_EQ(result.verdict, c.verdict) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
        EXPECT_EQ(result.canonical, c.canonical) << c.name;
    }
}

TEST(Indexable, RobotsTxtEvidenceNamesEachCrawler)
{
    EXPECT_EQ(indexabilityOf(answered(robotsTxt("user-agent: bingbot\ndisallow: /\n"))).robotsTxt,
        "googlebot allowed, baiduspider allowed, bingbot disallowed");
    // The status is added when the answer to robots.txt itself decided the access, as the 503 does
    // here.
    EXPECT_EQ(indexabilityOf(answered(robotsTxt("", RobotsAccess::disallowAll, 503))).robotsTxt,
        "googlebot disallowed, baiduspider disallowed, bingbot disallowed (HTTP 503)");
}

TEST(Indexable, AddressesCompared)
{
    // An address without a path gains "/", so both spellings of a site's root compare equal.
    EXPECT_EQ(comparableAddress("HTTPS://Shop.Example:443"), "https://shop.example/");
    EXPECT_EQ(comparableAddress("http://a.example:8080/%7euser?q=%3a#f"),
        "http://a.example:8080/~user?q=:");
    EXPECT_EQ(comparableAddress("mailto:a@b"), "");
    // User name, default port, path and query are dropped, while a port such as 8443 stays, being
    // part of the origin.
    EXPECT_EQ(robotsOriginOf("http://user@A.example:80/x?y"), "http://a.example");
    EXPECT_EQ(robotsOriginOf("https://a.example:8443/x"), "https://a.example:8443");
}

} // namespace
