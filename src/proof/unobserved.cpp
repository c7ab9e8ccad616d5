/*
 * Gives a verdict on a page from what a probe of its address came to, either because nothing of
 * the page was observed or to recheck one already judged shown. Failures of the probe are sorted
 * out first, then blocked answers, then HTTP errors, and only for an unobserved page the headers
 * that forbid framing. Both paths share the test for a blocked answer and its wording, so the same
 * answer yields the same reason. Nothing is kept between calls.
 */
#include "proof/observation.h"
#include "proof/text_match.h"

#include <vector>

namespace tarnel::proof {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The parts are views into `text`, which must outlive them. Empty parts are kept, and empty text
// gives one empty part, so callers have to cope with those.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        // At the last part `end` is npos; the huge length that results is clamped by substr to the
        // rest of the text.
        parts.push_back(trimmed(text.substr(start, end - start)));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return out;
}

struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
};

// Without "://" every field stays empty. Otherwise a missing port is filled in from the scheme, so
// that it can be compared with a port a source spells out.
Origin originOf(std::string_view origin)
{
    Origin parsed;
    const std::size_t schemeEnd = origin.find("://");
    if (schemeEnd == std::string_view::npos)
        return parsed;
    parsed.scheme = lower(origin.substr(0, schemeEnd));
    parsed.host = hostOf(origin);
    std::string_view rest = origin.substr(schemeEnd + 3);
    rest = rest.substr(0, rest.find('/'));
    const std::size_t colon = rest.rfind(':');
    // A colon with a ']' after it lies inside an IPv6 address: "[::1]" has no port, while
    // "[::1]:8080" has 8080.
    if (colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos)
        parsed.port = std::string(rest.substr(colon + 1));
    else
        parsed.port = parsed.scheme == "https" ? "443" : "80";
    return parsed;
}

// One source of a frame-ancestors list, against the framing page's origin.
bool sourceAllows(std::string_view source, const Origin &ancestor)
{
    const std::string s = lower(source);
    if (s == "*")
        return ancestor.scheme == "http" || ancestor.scheme == "https";
    // A bare scheme such as "https:" allows every host and port of that scheme; the colon is
    // dropped before comparing.
    if (s.ends_with(':') && s.find('/') == std::string::npos)
        return s.substr(0, s.size() - 1) == ancestor.scheme;
    if (s.starts_with('\''))
        return false; // 'self' is the framed page's origin; 'none' nothing
    std::string_view rest = s;
    // A source without a scheme puts no condition on the ancestor's.
    if (const std::size_t schemeEnd = rest.find("://"); schemeEnd != std::string_view::npos) {
        if (rest.substr(0, schemeEnd) != ancestor.scheme)
            return false;
        rest.remove_prefix(schemeEnd + 3);
    }
    // A path in the source is dropped and plays no part in the match.
    rest = rest.substr(0, rest.find('/'));
    std::string_view host = rest;
    std::string_view port;
    if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    // The size test keeps a wildcard from matching the bare domain: for "*.example.com" the
    // ancestor's host must be longer than the 11 characters of "example.com", so "a.example.com"
    // can match.
    const bool hostMatches = host == ancestor.host
        || (host.starts_with("*.") && isHostWithin(ancestor.host, host.substr(2))
            && ancestor.host.size() > host.size() - 2);
    // A source without a port accepts either default port, 80 or 443.
    const bool portMatches = port == "*" || port == ancestor.port
        || (port.empty() && (ancestor.port == "80" || ancestor.port == "443"));
    return hostMatches && portMatches;
}

std::string blockedReason(const ProbeResult &probe)
{
    const std::string status = std::to_string(probe.status);
    return probe.challenge ? "blocked (challenge page, HTTP " + status + ")"
                           : "blocked (HTTP " + status + ")";
}

} // namespace

// There is no default label, so a compiler can warn here when a new kind of failure is added. A
// timeout does not count as a network failure.
bool isNetworkFailure(ProbeFailure failure)
{
    switch (failure) {
    case ProbeFailure::hostNotFound:
    case ProbeFailure::refused:
    case ProbeFailure::tls:
    case ProbeFailure::network:
        return true;
    case ProbeFailure::none:
    case ProbeFailure::timedOut:
    case ProbeFailure::skipped:
        break;
    }
    return false;
}

bool isBlockedAnswer(const ProbeResult &probe)
{
    // The status matters only if the probe got an answer. A challenge counts whatever its status,
    // so one served with 200 is blocked too.
    return probe.failure == ProbeFailure::none
        && (probe.status == 403 || probe.status == 429 || probe.challenge);
}

Verdict unreachedInRun(const Verdict &networkFailure)
{
    // Copies the verdict to keep its other evidence, and wraps the old reason: "host not found"
    // becomes "no network (host not found)".
    Verdict verdict = networkFailure;
    verdict.outcome = Outcome::unknown;
    verdict.evidence.reason = "no network (" + networkFailure.evidence.reason + ")";
    return verdict;
}

// Returns the header that refuses, ready to stand inside a reason, or an empty string when neither
// header does.
std::string framingRefusal(std::string_view frameOptions, std::string_view contentSecurityPolicy,
    std::string_view frameAncestor)
{
    // The framed page is never of the walk's origin: SAMEORIGIN refuses too.
    // ALLOW-FROM is not understood by the engine, and so ignored.
    for (const std::string_view value : split(frameOptions, ',')) {
        const std::string option = lower(value);
        if (option == "deny")
            return "X-Frame-Options: DENY";
        if (option == "sameorigin")
            return "X-Frame-Options: SAMEORIGIN";
    }
    const Origin ancestor = originOf(frameAncestor);
    // Commas separate whole policies and semicolons the directives within one. Each policy is
    // judged by itself, and a single refusing one is enough.
    for (const std::string_view policy : split(contentSecurityPolicy, ',')) {
        for (const std::string_view directive : split(policy, ';')) {
            const std::size_t nameEnd = directive.find_first_of(" \t");
            if (lower(directive.substr(0, nameEnd)) != "frame-ancestors")
                continue;
            // One matching source allows the frame. A directive without sources leaves this false
            // and so refuses, as 'none' does.
            bool allowed = false;
            if (nameEnd != std::string_view::npos) {
                for (const std::string_view source : split(directive.substr(nameEnd + 1), ' ')) {
                    // Repeated spaces between sources produce empty parts, which are skipped.
                    if (!source.empty() && sourceAllows(source, ancestor))
                        allowed = true;
                }
            }
            if (!allowed)
                return "Content-Security-Policy: " + std::string(directive);
            break; // only the first frame-ancestors of a policy counts
        }
    }
    return {};
}

Verdict unobserved(const ProbeResult &probe, std::string_view frameAncestor)
{
    Verdict verdict;
    verdict.outcome = Outcome::notShown;
    // A reference into the verdict, so each assignment below fills in the evidence that is
    // returned.
    std::string &reason = verdict.evidence.reason;
    switch (probe.failure) {
    case ProbeFailure::skipped:
        verdict.outcome = Outcome::unknown;
        reason = "nothing observed";
        return verdict;
    case ProbeFailure::hostNotFound:
        reason = "host not found";
        return verdict;
    case ProbeFailure::refused:
        reason = "connection refused";
        return verdict;
    case ProbeFailure::tls:
        reason = "TLS error";
        // Only this case and the general network failure leave the switch, to have the probe's own
        // error text added in brackets; the others return a finished reason.
        break;
    case ProbeFailure::timedOut:
        reason = "no answer before the next page";
        return verdict;
    case ProbeFailure::network:
        reason = "connection failed";
        break;
    case ProbeFailure::none:
        // Must come before the test for 400 and above, which would otherwise report 403, 429 or a
        // challenge sent with 503 as a plain error page.
        if (isBlockedAnswer(probe)) {
            verdict.outcome = Outcome::blocked;
            reason = blockedReason(probe);
            return verdict;
        }
        if (probe.status >= 400) {
            reason = "HTTP error page (" + std::to_string(probe.status) + ")";
            return verdict;
        }
        // Reached only for an answer below 400 that is not blocked, so the framing headers never
        // override an error status.
        if (const std::string refusal
            = framingRefusal(probe.frameOptions, probe.contentSecurityPolicy, frameAncestor);
            !refusal.empty()) {
            reason = "framing refused (" + refusal + ")";
            return verdict;
        }
        // The site answers, yet nothing of it was seen in the frame.
        verdict.outcome = Outcome::unknown;
        reason = "nothing observed; the address answers HTTP " + std::to_string(probe.status);
        return verdict;
    }
    if (!probe.error.empty())
        reason += " (" + probe.error + ")";
    return verdict;
}

Verdict recheckedShown(const Verdict &shown, const ProbeResult &probe)
{
    // Only a shown verdict can change, and only on an actual answer: a probe that failed proves
    // nothing against what was seen.
    if (shown.outcome != Outcome::shown || probe.failure != ProbeFailure::none)
        return shown;
    Verdict verdict = shown;
    // Tested before the error status for the same reason as in unobserved(): a 403 becomes
    // blocked, a 404 falls through to not shown.
    if (isBlockedAnswer(probe)) {
        verdict.outcome = Outcome::blocked;
        verdict.evidence.reason = blockedReason(probe);
        return verdict;
    }
    // An answer below 400 leaves the verdict as it was; the framing headers are not consulted
    // here.
    if (probe.status < 400)
        return shown;
    verdict.outcome = Outcome::notShown;
    verdict.evidence.reason = "HTTP error page (" + std::to_string(probe.status) + ")";
    return verdict;
}

} // namespace tarnel::proof
