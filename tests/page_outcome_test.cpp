// What a query page's observed document comes to for a domain, and what an
// address that showed nothing tells when asked again: pure functions, as tables.
#include "proof/observation.h"

#include <gtest/gtest.h>

using namespace tarnel::proof;

namespace {

// Two tables drive classify and unobserved, each row pairing an input with the verdict it must
// give, and two plain tests cover recheckedShown and the RunCounts tally. Inputs are literal
// values put together in memory, largely by page and answer, so a row can be read without running
// anything else. The verdicts build on each other: an observed document gives linked, named or
// shown, a probe explains an address that gave none, a later probe may take back a plain shown,
// and the tally adds up the results.
const DomainForms shop{.unicode = "shop.example", .ascii = "shop.example"};
// The two forms differ here, so the idn rows show that either spelling matches; with shop both
// forms are equal and would not tell them apart.
const DomainForms books{.unicode = "bücher.example", .ascii = "xn--bcher-kva.example"};

// Evidence fields that a row leaves out are compared too, at their defaults: a row ending in {}
// demands that no link, robots word or excerpt was recorded. The name becomes part of the test's
// name, so it must be unique in the table and hold only letters, digits and underscores.
struct ClassifyCase {
    const char *name;
    DomainForms domain;
    Observation seen;
    Outcome outcome;
    Evidence evidence; // shownAddress is always the document's address
};

Observation page(std::vector<SeenLink> links, std::vector<std::string> excerpts = {},
    std::vector<RobotsRule> robots = {}, std::string title = {})
{
    return {.address = "http://rank.test/site/x",
        .title = std::move(title),
        .excerpts = std::move(excerpts),
        .links = std::move(links),
        .robots = std::move(robots)};
}

class Classify : public ::testing::TestWithParam<ClassifyCase> { };

TEST_P(Classify, GivesTheOutcomeAndItsEvidence)
{
    const ClassifyCase &c = GetParam();
    const Verdict verdict = classify(c.seen, c.domain);
    // Compared as words, so a failure names the outcomes; two outcomes sharing a word would pass
    // as equal here.
    EXPECT_EQ(outcomeWord(verdict.outcome), outcomeWord(c.outcome));
    // The href is expected as the page wrote it, with its case, port and query kept, although
    // matching ignores them.
    EXPECT_EQ(verdict.evidence.linkHref, c.evidence.linkHref);
    // Expected in lower case, in a fixed order and without unrelated words: "NoFollow sponsored
    // external ugc" comes out as "nofollow ugc sponsored".
    EXPECT_EQ(verdict.evidence.linkRel, c.evidence.linkRel);
    // Words that restrict nothing here are dropped, so "NOINDEX, follow,noarchive" leaves
    // "noindex", while "none" is spelt out as "noindex nofollow".
    EXPECT_EQ(verdict.evidence.robots, c.evidence.robots);
    // Runs of white space collapse and the ends are trimmed: "  shop.example\n  - rank " becomes
    // "shop.example - rank". A linked verdict carries no excerpt, even when the text names the
    // domain as well.
    EXPECT_EQ(verdict.evidence.excerpt, c.evidence.excerpt);
    EXPECT_EQ(verdict.evidence.shownAddress, c.seen.address);
    EXPECT_EQ(verdict.evidence.reason, "");
}

INSTANTIATE_TEST_SUITE_P(Pages, Classify,
    ::testing::Values(ClassifyCase{"link", shop, page({{"http://shop.example/", ""}}),
                          Outcome::linked, {.linkHref = "http://shop.example/"}},
        ClassifyCase{"subdomain_any_case", shop, page({{"https://WWW.Shop.Example:8443/a?b", ""}}),
            Outcome::linked, {.linkHref = "https://WWW.Shop.Example:8443/a?b"}},
        ClassifyCase{"longer_label_is_another_site", shop,
            page({{"http://myshop.example/", ""}, {"http://shop.example.evil/", ""}}),
            Outcome::shown, {}},
        ClassifyCase{"host_in_path_or_userinfo_is_no_link", shop,
            page({{"http://other.example/shop.example", ""},
                {"http://shop.example@other.example/", ""}, {"mailto:a@shop.example", ""}}),
            Outcome::shown, {}},
        ClassifyCase{"nofollow_words", shop,
            page({{"http://shop.example/", "NoFollow sponsored external ugc"}}), Outcome::linked,
            {.linkHref = "http://shop.example/", .linkRel = "nofollow ugc sponsored"}},
        ClassifyCase{"followed_link_speaks_first", shop,
            page({{"http://shop.example/a", "nofollow"}, {"http://shop.example/b", "noopener"}}),
            Outcome::linked, {.linkHref = "http://shop.example/b"}},
        ClassifyCase{"robots_words", shop,
            page({{"http://shop.example/", ""}}, {}, {{"", "NOINDEX, follow,noarchive"}}),
            Outcome::linked, {.linkHref = "http://shop.example/", .robots = "noindex"}},
        ClassifyCase{"robots_none", shop, page({}, {}, {{"", "none"}}), Outcome::shown,
            {.robots = "noindex nofollow"}},
        ClassifyCase{"robots_for_each_crawler_apart", shop,
            page({}, {},
                {{"bingbot", "none"}, {"", "follow"}, {"googlebot", "nofollow"},
                    {"baiduspider", "index"}, {"", "noindex"}}),
            Outcome::shown, {.robots = "noindex; googlebot: nofollow; bingbot: noindex nofollow"}},
        ClassifyCase{"idn_link_in_ascii", books, page({{"http://xn--bcher-kva.example/", ""}}),
            Outcome::linked, {.linkHref = "http://xn--bcher-kva.example/"}},
        ClassifyCase{"idn_link_in_unicode", books, page({{"http://www.BÜCHER.example/", ""}}),
            Outcome::linked, {.linkHref = "http://www.BÜCHER.example/"}},
        ClassifyCase{"named", shop, page({}, {"查询 SHOP.Example 的排名"}), Outcome::named,
            {.excerpt = "查询 SHOP.Example 的排名"}},
        ClassifyCase{"named_beside_han_without_space", shop, page({}, {"网站shop.example的结果"}),
            Outcome::named, {.excerpt = "网站shop.example的结果"}},
        ClassifyCase{"named_in_title_excerpt_collapsed", shop,
            page({}, {}, {}, "  shop.example\n  - rank "), Outcome::named,
            {.excerpt = "shop.example - rank"}},
        ClassifyCase{"named_subdomain_and_sentence_end", shop, page({}, {"see www.shop.example."}),
            Outcome::named, {.excerpt = "see www.shop.example."}},
        ClassifyCase{"not_named_inside_longer_names", shop,
            page({}, {"myshop.example", "shop.example.cn", "shop.examples", "my-shop.example"}),
            Outcome::shown, {}},
        ClassifyCase{"idn_named_in_unicode_any_case", books, page({}, {"Über BÜCHER.EXAMPLE"}),
            Outcome::named, {.excerpt = "Über BÜCHER.EXAMPLE"}},
        ClassifyCase{"idn_named_in_ascii", books, page({}, {"XN--BCHER-KVA.example"}),
            Outcome::named, {.excerpt = "XN--BCHER-KVA.example"}},
        ClassifyCase{"link_beats_name", shop,
            page({{"http://shop.example/", "ugc"}}, {"shop.example"}), Outcome::linked,
            {.linkHref = "http://shop.example/", .linkRel = "ugc"}},
        ClassifyCase{"neither", shop, page({{"http://other.example/", ""}}, {"nothing here"}),
            Outcome::shown, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The reason is compared as exact text, so rewording a message in unobserved means changing its
// rows too.
struct ProbeCase {
    const char *name;
    ProbeResult probe;
    Outcome outcome;
    std::string reason;
};

class Unobserved : public ::testing::TestWithParam<ProbeCase> { };

TEST_P(Unobserved, SaysWhyNothingWasShown)
{
    const Verdict verdict = unobserved(GetParam().probe, "http://127.0.0.1:4711");
    EXPECT_EQ(outcomeWord(verdict.outcome), outcomeWord(GetParam().outcome));
    EXPECT_EQ(verdict.evidence.reason, GetParam().reason);
}

// A probe that got an HTTP reply. The policy string may hold several policies joined by commas, as
// the csp_in_second_policy row does.
ProbeResult answer(int status, std::string frameOptions = {}, std::string policy = {})
{
    return {.failure = ProbeFailure::none,
        .status = status,
        .frameOptions = std::move(frameOptions),
        .contentSecurityPolicy = std::move(policy)};
}

INSTANTIATE_TEST_SUITE_P(Probes, Unobserved,
    ::testing::Values(ProbeCase{"not_asked", {}, Outcome::unknown, "nothing observed"},
        ProbeCase{"host_not_found", {.failure = ProbeFailure::hostNotFound}, Outcome::notShown,
            "host not found"},
        ProbeCase{
            "refused", {.failure = ProbeFailure::refused}, Outcome::notShown, "connection refused"},
        ProbeCase{"tls", {.failure = ProbeFailure::tls, .error = "certificate expired"},
            Outcome::notShown, "TLS error (certificate expired)"},
        ProbeCase{"hang", {.failure = ProbeFailure::timedOut}, Outcome::notShown,
            "no answer before the next page"},
        ProbeCase{"not_found", answer(404), Outcome::notShown, "HTTP error page (404)"},
        ProbeCase{"forbidden", answer(403), Outcome::blocked, "blocked (HTTP 403)"},
        ProbeCase{"too_many_requests", answer(429), Outcome::blocked, "blocked (HTTP 429)"},
        ProbeCase{"challenge", {.failure = ProbeFailure::none, .status = 503, .challenge = true},
            Outcome::blocked, "blocked (challenge page, HTTP 503)"},
        ProbeCase{"server_error", answer(500, "DENY"), Outcome::notShown, "HTTP error page (500)"},
        ProbeCase{"frame_options_deny", answer(200, "deny"), Outcome::notShown,
            "framing refused (X-Frame-Options: DENY)"},
        ProbeCase{"frame_options_sameorigin", answer(200, "SAMEORIGIN"), Outcome::notShown,
            "framing refused (X-Frame-Options: SAMEORIGIN)"},
        ProbeCase{"frame_options_allow_from_is_ignored",
            answer(200, "ALLOW-FROM http://a.example/"), Outcome::unknown,
            "nothing observed; the address answers HTTP 200"},
        ProbeCase{"csp_none", answer(200, {}, "default-src 'self'; frame-ancestors 'none'"),
            Outcome::notShown, "framing refused (Content-Security-Policy: frame-ancestors 'none')"},
        ProbeCase{"csp_self", answer(200, {}, "frame-ancestors 'self' https://a.example"),
            Outcome::notShown,
            "framing refused (Content-Security-Policy: frame-ancestors 'self' https://a.example)"},
        ProbeCase{"csp_in_second_policy", answer(200, {}, "script-src *, frame-ancestors 'none'"),
            Outcome::notShown, "framing refused (Content-Security-Policy: frame-ancestors 'none')"},
        ProbeCase{"csp_star", answer(200, {}, "frame-ancestors *"), Outcome::unknown,
            "nothing observed; the address answers HTTP 200"},
        ProbeCase{"csp_scheme", answer(200, {}, "frame-ancestors http:"), Outcome::unknown,
            "nothing observed; the address answers HTTP 200"},
        ProbeCase{"csp_host_and_port", answer(200, {}, "frame-ancestors http://127.0.0.1:*"),
            Outcome::unknown, "nothing observed; the address answers HTTP 200"},
        ProbeCase{"csp_other_port", answer(200, {}, "frame-ancestors 127.0.0.1:80"),
            Outcome::notShown,
            "framing refused (Content-Security-Policy: frame-ancestors 127.0.0.1:80)"},
        ProbeCase{"csp_without_frame_ancestors", answer(200, {}, "default-src 'none'"),
            Outcome::unknown, "nothing observed; the address answers HTTP 200"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RecheckedShown, OnlyAnErrorStatusUndoesShown)
{
    const Verdict shown{.outcome = Outcome::shown, .evidence = {.shownAddress = "http://a.test/"}};
    const Verdict notFound = recheckedShown(shown, answer(404));
    EXPECT_EQ(notFound.outcome, Outcome::notShown);
    EXPECT_EQ(notFound.evidence.reason, "HTTP error page (404)");
    EXPECT_EQ(notFound.evidence.shownAddress, "http://a.test/");
    EXPECT_EQ(recheckedShown(shown, answer(200)).outcome, Outcome::shown);
    EXPECT_EQ(recheckedShown(shown, {.failure = ProbeFailure::timedOut}).outcome, Outcome::shown);
    const Verdict named{.outcome = Outcome::named, .evidence = {}};
    EXPECT_EQ(recheckedShown(named, answer(500)).outcome, Outcome::named);
    // A site that turns the program away says nothing of what the frame showed.
    for (const ProbeResult &probe :
        {answer(403), answer(429), ProbeResult{.status = 200, .challenge = true}}) {
        ProbeResult answered = probe;
        answered.failure = ProbeFailure::none;
        EXPECT_EQ(recheckedShown(shown, answered).outcome, Outcome::blocked) << probe.status;
    }
    EXPECT_EQ(recheckedShown(shown, answer(403)).evidence.reason, "blocked (HTTP 403)");
}

TEST(NetworkFailures, AreThoseBeforeAnyAnswer)
{
    for (const ProbeFailure failure : {ProbeFailure::hostNotFound, ProbeFailure::refused,
             ProbeFailure::tls, ProbeFailure::network})
        EXPECT_TRUE(isNetworkFailure(failure)) << int(failure);
    for (const ProbeFailure failure :
        {ProbeFailure::none, ProbeFailure::timedOut, ProbeFailure::skipped})
        EXPECT_FALSE(isNetworkFailure(failure)) << int(failure);
    // In a run that reached nothing, nothing is known of the page.
    const Verdict offline = unreachedInRun(unobserved({.failure = ProbeFailure::hostNotFound}, {}));
    EXPECT_EQ(offline.outcome, Outcome::unknown);
    EXPECT_EQ(offline.evidence.reason, "no network (host not found)");
}

TEST(RunCounts, CountEachOutcomeAndTheLinksNotFollowed)
{
    RunCounts counts;
    const auto add = [&counts](Outcome outcome, Evidence evidence = {}) {
        counts.add({.outcome = outcome, .evidence = std::move(evidence)});
    };
    // ugc and sponsored links are not followed either, nor one crawler's nofollow.
    add(Outcome::linked, {.linkRel = "nofollow"});
    add(Outcome::linked, {.linkRel = "ugc"});
    add(Outcome::linked, {.linkRel = "sponsored"});
    add(Outcome::linked, {.robots = "noindex nofollow"});
    add(Outcome::linked, {.robots = "noindex; baiduspider: nofollow"});
    add(Outcome::linked, {.robots = "noindex; googlebot: noindex"});
    add(Outcome::linked);
    add(Outcome::named);
    add(Outcome::shown);
    add(Outcome::notShown);
    add(Outcome::blocked);
    add(Outcome::unknown);
    EXPECT_EQ(counts,
        (RunCounts{.requested = 12,
            .shown = 9,
            .named = 1,
            .linked = 7,
            .nofollow = 5,
            .notShown = 1,
            .blocked = 1,
            .unknown = 1,
            .followed = 2}));
}

// The ladder: each rung among the pages of the one below; only a record
// of the page's own address is its link seen.
TEST(Ladder, EachRungAmongThePagesOfTheOneBelow)
{
    struct Case {
        const char *name;
        Outcome outcome;
        Evidence evidence;
        bool seen;
        Rung rung;
    };
    const Case cases[] = {
        {"named", Outcome::named, {.indexable = "yes"}, true, Rung::none},
        {"shown", Outcome::shown, {}, false, Rung::none},
        {"nofollow", Outcome::linked, {.linkRel = "nofollow", .indexable = "yes"}, true,
            Rung::linked},
        {"ugc", Outcome::linked, {.linkRel = "ugc", .indexable = "yes"}, false, Rung::linked},
        {"sponsored", Outcome::linked, {.linkRel = "sponsored"}, false, Rung::linked},
        {"crawler_nofollow", Outcome::linked, {.robots = "bingbot: nofollow", .indexable = "yes"},
            false, Rung::linked},
        {"not_judged", Outcome::linked, {}, false, Rung::followed},
        {"indexable_no", Outcome::linked, {.indexable = "no", .indexReason = "noindex"}, true,
            Rung::followed},
        {"indexable_unknown", Outcome::linked,
            {.indexable = "unknown", .indexReason = "robots.txt"}, false, Rung::followed},
        {"indexable", Outcome::linked, {.indexable = "yes"}, false, Rung::indexable},
        {"seen", Outcome::linked, {.indexable = "yes"}, true, Rung::seen},
    };
    Ladder ladder;
    RunCounts counts;
    for (const Case &c : cases) {
        EXPECT_EQ(rungOf(c.outcome, c.evidence, c.seen), c.rung) << c.name;
        ladder.add(rungOf(c.outcome, c.evidence, c.seen));
        counts.add({.outcome = c.outcome, .evidence = c.evidence});
    }
    EXPECT_EQ(ladder, (Ladder{.linked = 9, .followed = 5, .indexable = 2, .seen = 1}));
    // A run counts the same rungs, and no page as seen.
    EXPECT_EQ(counts.linked, 9);
    EXPECT_EQ(counts.nofollow, 4);
    EXPECT_EQ(counts.followed, 5);
    EXPECT_EQ(counts.indexable, 2);
}

// What the program's own request learns of an observed page's headers.
TEST(RobotsHeaders, JoinTheMetaElementsByCrawler)
{
    const Verdict linked{.outcome = Outcome::linked,
        .evidence = {.linkHref = "http://shop.example/", .robots = "noindex"}};
    const std::vector<RobotsRule> metas{{"", "noindex"}, {"bingbot", "nofollow"}};
    ProbeResult probe = answer(200);
    // As Qt joins repeated headers: a crawler's name holds for what follows it.
    probe.robotsTags = {"unavailable_after: 25 Jun 2010 15:00:00 PST, NoFollow",
        "GoogleBot: noindex, nofollow", "otherbot: noindex", "baiduspider:none"};
    const Verdict verdict = withRobotsHeaders(linked, metas, probe);
    EXPECT_EQ(verdict.outcome, Outcome::linked);
    EXPECT_EQ(verdict.evidence.linkHref, "http://shop.example/");
    EXPECT_EQ(verdict.evidence.robots,
        "noindex nofollow; googlebot: noindex nofollow; baiduspider: noindex nofollow; "
        "bingbot: nofollow");
    // No answer, or no header: the meta elements' words stand.
    EXPECT_EQ(withRobotsHeaders(linked, metas, answer(200)).evidence.robots, "noindex");
    EXPECT_EQ(withRobotsHeaders(
                  linked, metas, {.failure = ProbeFailure::timedOut, .robotsTags = {"nofollow"}})
                  .evidence.robots,
        "noindex");
}

} // namespace
