// What the frame observer saw of a query page's own document, and what that
// comes to for a domain. Pure functions of their arguments; nothing here
// depends on Qt.
#pragma once

#include "proof/page_outcome.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarnel::proof {

struct SeenLink {
    std::string href = {}; // absolute, as the document resolved it
    std::string rel = {}; // the rel attribute as written
};

// What a page tells crawlers: a robots meta element (for every crawler, or
// one crawler's own, <meta name=googlebot>) or an X-Robots-Tag header.
struct RobotsRule {
    std::string crawler = {}; // empty: every crawler; else "googlebot", "baiduspider", "bingbot"
    std::string content = {}; // as written, e.g. "noindex, follow"
};

// One reading of a document (UTF-8). The observer sends only what may bear
// on the domain: the first links to it or a subdomain, the text around the
// first places its shown text names it (both by the rules of classify(), so
// look-alikes take no place), and its robots meta elements; classify() decides.
struct Observation {
    std::string address = {}; // the document's own address
    std::string title = {};
    std::vector<std::string> excerpts = {};
    std::vector<SeenLink> links = {};
    std::vector<RobotsRule> robots = {};
    std::string canonical = {}; // its <link rel=canonical>, resolved; empty: none
};

// A domain in its two spellings, e.g. "bücher.example" and
// "xn--bcher-kva.example". Either may be given alone.
struct DomainForms {
    std::string unicode = {};
    std::string ascii = {};
};

struct Verdict {
    Outcome outcome = Outcome::shown;
    Evidence evidence;
};

// linked, named or shown: the observed document was shown in the frame.
// A link counts when its host is the domain or one of its subdomains; the
// text names it when either spelling stands in it as a whole name, compared
// without regard to case.
Verdict classify(const Observation &seen, const DomainForms &domain);

// The host of an http or https address, lower-cased; empty for anything else.
std::string hostOf(std::string_view address);

// True when `host` is `domain` or a subdomain of it (both any case).
bool isHostWithin(std::string_view host, std::string_view domain);

// True when `text` names `domain` as a whole name: not as part of a longer
// label ("myexample.com") nor of a longer name ("example.com.cn").
bool namesDomain(std::string_view text, std::string_view domain);

// The rel words that stop a link from being followed, in the order of
// "nofollow ugc sponsored"; the robots words "noindex nofollow" ("none"
// stands for both).
std::string relWordsOfInterest(std::string_view rel);
std::string robotsWordsOfInterest(std::string_view robots);

// The crawlers whose own robots directives the program reads, in the order
// the evidence names them.
inline constexpr std::string_view knownCrawlers[] = {"googlebot", "baiduspider", "bingbot"};

// The rules of X-Robots-Tag headers, one value each ("googlebot: noindex",
// "noindex, nofollow"); rules for crawlers other than the known ones are left out.
std::vector<RobotsRule> robotsRulesOfHeaders(const std::vector<std::string> &values);

// The robots words of interest of those rules as the evidence holds them:
// those for every crawler first, then each crawler's own, e.g.
// "noindex; googlebot: nofollow; bingbot: noindex nofollow".
std::string robotsEvidence(const std::vector<RobotsRule> &rules);

// What the program learned of an address that gave the frame no document to
// observe, by asking for it again itself.
enum class ProbeFailure {
    none, // an answer came
    hostNotFound,
    refused,
    tls,
    timedOut, // no answer in time
    network, // any other failure to connect
    skipped, // not asked (the run ended first)
};

struct ProbeResult {
    ProbeFailure failure = ProbeFailure::skipped;
    int status = 0; // HTTP status of the final answer, after redirects
    std::string frameOptions = {}; // its X-Frame-Options header
    std::string contentSecurityPolicy = {}; // its Content-Security-Policy header(s), joined by ","
    std::vector<std::string> robotsTags = {}; // its X-Robots-Tag headers, one value each
    bool challenge = false; // its head says it is a challenge page ("cf-mitigated: challenge")
    std::string error = {}; // the network error, as text
    std::string body = {}; // its body, when asked for (PageProbe::fetch), up to the limit
    bool tooManyRedirects = false; // the last answer was a redirect past the limit
};

// A failure before any byte of an answer: the name was not resolved, the
// connection was refused or could not be made, TLS broke in its handshake.
// Offline, every page fails so; a timeout, or any answer, is the page's own.
bool isNetworkFailure(ProbeFailure failure);

// The answer of a site that turns clients away: 403, 429, or a challenge page.
bool isBlockedAnswer(const ProbeResult &probe);

// A page that failed at network level in a run that reached no page at all
// (the network was down): unknown, since nothing was learned of the page,
// its reason kept inside "no network (...)".
Verdict unreachedInRun(const Verdict &networkFailure);

// not shown with the reason the answer gives, blocked for a site that turns
// the program away (isBlockedAnswer), or unknown when it gives none. `frameAncestor` is the origin
// of the page that frames it, e.g. "http://127.0.0.1:4711".
Verdict unobserved(const ProbeResult &probe, std::string_view frameAncestor);

// A page observed as `shown` whose address, asked again, answers with an
// error status was the site's error page: not shown; blocked when the answer
// turns the program away (isBlockedAnswer). Any other answer, or none,
// leaves what was observed.
Verdict recheckedShown(const Verdict &shown, const ProbeResult &probe);

// An observed page's verdict with the X-Robots-Tag headers of the answer
// when its address was asked again, beside its robots meta elements `metas`
// (a frame cannot read its own headers).
Verdict withRobotsHeaders(
    const Verdict &observed, const std::vector<RobotsRule> &metas, const ProbeResult &probe);

// The framing refusal in those headers, e.g. "X-Frame-Options: DENY", or empty.
std::string framingRefusal(std::string_view frameOptions, std::string_view contentSecurityPolicy,
    std::string_view frameAncestor);

} // namespace tarnel::proof
