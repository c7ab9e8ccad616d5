/*
 * Judges what an observed page shows of a domain, and how much a link on it is worth. classify
 * picks the outcome and fills the evidence; withRobotsHeaders may then rebuild the robots evidence
 * once the response headers are known. rungOf reads that evidence, through isFollowed, to place
 * the page on the ladder, and Ladder and RunCounts add up the results. The robots evidence is a
 * string that robotsEvidence writes and isFollowed splits again, so its format has to change in
 * both together. Hosts and domains are compared as folded code points with outer spaces and final
 * dots removed.
 */
#include "proof/indexable.h"
#include "proof/observation.h"
#include "proof/text_match.h"

#include <algorithm>

namespace tarnel::proof {

namespace {

// Brings a host or domain to the form in which two names can be compared: "example.com. " becomes
// "example.com". A name of dots and spaces alone becomes empty, which the callers have to rule
// out.
std::u32string trimmedName(std::string_view name)
{
    std::u32string folded = foldedCodePoints(name);
    while (!folded.empty() && (folded.back() == U'.' || folded.back() == U' '))
        folded.pop_back();
    while (!folded.empty() && folded.front() == U' ')
        folded.erase(folded.begin());
    return folded;
}

// A fixed ASCII set, independent of the locale. Unlike std::isspace it also takes the negative
// char values that UTF-8 bytes can have.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The words of `text`, split at spaces and `separators`, lower-cased (ASCII).
std::vector<std::string> wordsOf(std::string_view text, std::string_view separators = {})
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (isSpace(c) || separators.find(c) != std::string_view::npos) {
            if (!word.empty())
                words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is gathered.
            word.clear();
        } else {
            word.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : c);
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

std::string joined(const std::vector<std::string_view> &words)
{
    std::string out;
    for (const std::string_view word : words) {
        if (!out.empty())
            out.push_back(' ');
        out.append(word);
    }
    return out;
}

// Runs of white space as one space, none at the ends.
std::string collapsed(std::string_view text)
{
    std::string out;
    bool space = false;
    for (const char c : text) {
        if (isSpace(c)) {
            // The space is only remembered here and written before the next visible character, so
            // none is left at the end; with `out` still empty it is dropped, so none starts the
            // text. "  a \n b " becomes "a b".
            space = !out.empty();
            continue;
        }
        if (space)
            out.push_back(' ');
        space = false;
        out.push_back(c);
    }
    return out;
}

// Tries both forms of the domain and skips an empty one. A relative or mailto link has no host
// here and so never counts, while a link to a subdomain does.
bool linksTo(const SeenLink &link, const DomainForms &domain)
{
    const std::string host = hostOf(link.href);
    return !host.empty()
        && ((!domain.ascii.empty() && isHostWithin(host, domain.ascii))
            || (!domain.unicode.empty() && isHostWithin(host, domain.unicode)));
}

bool names(std::string_view text, const DomainForms &domain)
{
    return (!domain.ascii.empty() && namesDomain(text, domain.ascii))
        || (!domain.unicode.empty() && namesDomain(text, domain.unicode));
}

} // namespace

std::string hostOf(std::string_view address)
{
    const std::size_t schemeEnd = address.find("://");
    if (schemeEnd == std::string_view::npos)
        return {};
    const std::vector<std::string> scheme = wordsOf(address.substr(0, schemeEnd));
    if (scheme.size() != 1 || (scheme.front() != "http" && scheme.front() != "https"))
        return {};
    std::string_view authority = address.substr(schemeEnd + 3);
    authority = authority.substr(0, std::min(authority.find_first_of("/?#\\"), authority.size()));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    if (host.starts_with('[')) {
        // An IPv6 address has colons of its own, so it is cut at its bracket instead of at a
        // colon. Without a closing bracket npos + 1 wraps to 0 and the host comes out empty.
        host = host.substr(0, std::min(host.find(']') + 1, host.size()));
    } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    return utf8Of(trimmedName(host));
}

bool isHostWithin(std::string_view host, std::string_view domain)
{
    const std::u32string h = trimmedName(host);
    const std::u32string d = trimmedName(domain);
    if (d.empty() || h.size() < d.size())
        return false;
    if (h == d)
        return true;
    return h.ends_with(d) && h[h.size() - d.size() - 1] == U'.';
}

bool namesDomain(std::string_view text, std::string_view domain)
{
    const std::u32string t = foldedCodePoints(text);
    const std::u32string d = trimmedName(domain);
    // An empty needle would be found at position 0 of whatever text is given.
    if (d.empty())
        return false;
    // Goes on one character after a rejected match, since a later occurrence may stand alone:
    // "notexample.com, example.com" names the domain through the second.
    for (std::size_t at = t.find(d); at != std::u32string::npos; at = t.find(d, at + 1)) {
        if (at > 0 && isLabelCharacter(t[at - 1]))
            continue;
        const std::size_t end = at + d.size();
        if (end < t.size() && isLabelCharacter(t[end]))
            continue;
        // "example.com.cn" is another name; "example.com." ends a sentence.
        if (end + 1 < t.size() && t[end] == U'.' && isLabelCharacter(t[end + 1]))
            continue;
        return true;
    }
    return false;
}

// The result follows the order of this list, without repeats: "sponsored noopener nofollow" gives
// "nofollow sponsored". isFollowed and classify take an empty result as a link without such a
// hint.
std::string relWordsOfInterest(std::string_view rel)
{
    const std::vector<std::string> words = wordsOf(rel);
    std::vector<std::string_view> found;
    for (const std::string_view word : {"nofollow", "ugc", "sponsored"}) {
        if (std::find(words.begin(), words.end(), word) != words.end())
            found.push_back(word);
    }
    return joined(found);
}

std::string robotsWordsOfInterest(std::string_view robots)
{
    const std::vector<std::string> words = wordsOf(robots, ",;");
    // "none" is short for "noindex, nofollow", so it yields both words.
    const bool none = std::find(words.begin(), words.end(), "none") != words.end();
    std::vector<std::string_view> found;
    for (const std::string_view word : {"noindex", "nofollow"}) {
        if (none || std::find(words.begin(), words.end(), word) != words.end())
            found.push_back(word);
    }
    return joined(found);
}

// Yields one rule per comma-separated directive. A crawler's name holds until another replaces it
// or the header value ends, and directives under a name outside knownCrawlers are dropped.
std::vector<RobotsRule> robotsRulesOfHeaders(const std::vector<std::string> &values)
{
    // Directives whose value follows a colon, unlike a crawler's name.
    constexpr std::string_view withValue[]
        = {"unavailable_after", "max-snippet", "max-image-preview", "max-video-preview"};
    std::vector<RobotsRule> rules;
    for (const std::string &value : values) {
        // "googlebot: noindex, nofollow": the name holds for what follows it.
        std::string crawler;
        std::size_t start = 0;
        for (std::size_t end = 0; start <= value.size(); start = end + 1) {
            end = std::min(value.find(',', start), value.size());
            std::string_view directive = std::string_view(value).substr(start, end - start);
            if (const std::size_t colon = directive.find(':'); colon != std::string_view::npos) {
                const std::vector<std::string> name = wordsOf(directive.substr(0, colon));
                // A colon follows a crawler's name only if one word stands before it. A date split
                // at its comma can leave a piece whose time has a colon, but with several words in
                // front. The name is lower-cased by wordsOf, so entries of knownCrawlers match
                // only in lower case.
                if (name.size() == 1
                    && std::find(std::begin(withValue), std::end(withValue), name.front())
                        == std::end(withValue)) {
                    crawler = name.front();
                    directive.remove_prefix(colon + 1);
                }
            }
            const bool known = crawler.empty()
                || std::find(std::begin(knownCrawlers), std::end(knownCrawlers), crawler)
                    != std::end(knownCrawlers);
            if (known)
                rules.push_back({.crawler = crawler, .content = std::string(directive)});
        }
    }
    return rules;
}

// Writes one group per crawler, the rules for everyone first, and leaves out groups without a word
// of interest. A general "noindex" and a "nofollow" for a known crawler "bot" give "noindex; bot:
// nofollow".
std::string robotsEvidence(const std::vector<RobotsRule> &rules)
{
    std::string out;
    const auto addGroup = [&](std::string_view crawler) {
        std::string contents;
        for (const RobotsRule &rule : rules) {
            // The comma keeps the contents of two rules apart; without it "noindex" and "nofollow"
            // would run together into one unknown word.
            if (rule.crawler == crawler)
                contents.append(rule.content).push_back(',');
        }
        const std::string words = robotsWordsOfInterest(contents);
        if (words.empty())
            return;
        if (!out.empty())
            out.append("; ");
        if (!crawler.empty())
            out.append(crawler).append(": ");
        out.append(words);
    };
    addGroup({});
    for (const std::string_view crawler : knownCrawlers)
        addGroup(crawler);
    return out;
}

// Splitting at the colon and semicolon as well finds "nofollow" in any crawler's group, so a rule
// for a single crawler is enough to make the link count as not followed.
bool isFollowed(const Evidence &evidence)
{
    const std::vector<std::string> robots = wordsOf(evidence.robots, ",;:");
    return relWordsOfInterest(evidence.linkRel).empty()
        && std::find(robots.begin(), robots.end(), "nofollow") == robots.end();
}

Verdict withRobotsHeaders(
    const Verdict &observed, const std::vector<RobotsRule> &metas, const ProbeResult &probe)
{
    if (probe.failure != ProbeFailure::none || probe.robotsTags.empty())
        return observed;
    // The evidence is built anew from both sources, not added to, so `metas` has to be the page's
    // full set of robots metas or their words are lost from the verdict.
    std::vector<RobotsRule> rules = metas;
    for (RobotsRule &rule : robotsRulesOfHeaders(probe.robotsTags))
        rules.push_back(std::move(rule));
    Verdict verdict = observed;
    verdict.evidence.robots = robotsEvidence(rules);
    return verdict;
}

Verdict classify(const Observation &seen, const DomainForms &domain)
{
    Verdict verdict;
    verdict.evidence.shownAddress = seen.address;
    verdict.evidence.robots = robotsEvidence(seen.robots);

    // The first followed link speaks for the page; else the first link.
    const SeenLink *evidence = nullptr;
    for (const SeenLink &link : seen.links) {
        if (!linksTo(link, domain))
            continue;
        if (!evidence)
            evidence = &link;
        // Only the link's own rel decides here. A page-wide nofollow leaves the choice of link as
        // it is and takes effect later, in isFollowed.
        if (relWordsOfInterest(link.rel).empty()) {
            evidence = &link;
            break;
        }
    }
    if (evidence) {
        verdict.outcome = Outcome::linked;
        verdict.evidence.linkHref = evidence->href;
        verdict.evidence.linkRel = relWordsOfInterest(evidence->rel);
        return verdict;
    }

    // Reached only when no link leads to the domain. The title comes first, so it becomes the
    // excerpt when it and a passage both name the domain.
    std::vector<std::string_view> texts{seen.title};
    texts.insert(texts.end(), seen.excerpts.begin(), seen.excerpts.end());
    for (const std::string_view text : texts) {
        if (names(text, domain)) {
            verdict.outcome = Outcome::named;
            verdict.evidence.excerpt = collapsed(text);
            return verdict;
        }
    }
    verdict.outcome = Outcome::shown;
    return verdict;
}

// Each rung requires the ones below it: a page the engines have seen stays at followed unless it
// is judged indexable, and an unknown verdict does not count as such.
Rung rungOf(Outcome outcome, const Evidence &evidence, bool seen)
{
    if (outcome != Outcome::linked)
        return Rung::none;
    if (!isFollowed(evidence))
        return Rung::linked;
    if (evidence.indexable != indexableYes)
        return Rung::followed;
    return seen ? Rung::seen : Rung::indexable;
}

// Relies on the values of Rung rising from none through linked, followed and indexable to seen. A
// page at linked and one at indexable add up to linked 2, followed 1, indexable 1, seen 0.
void Ladder::add(Rung rung)
{
    linked += rung >= Rung::linked ? 1 : 0;
    followed += rung >= Rung::followed ? 1 : 0;
    indexable += rung >= Rung::indexable ? 1 : 0;
    seen += rung >= Rung::seen ? 1 : 0;
}

// Linked and named pages count as shown too, so shown, notShown, blocked and unknown together make
// up requested. Each linked page adds to either nofollow or followed.
void RunCounts::add(const PageResult &result)
{
    ++requested;
    switch (result.outcome) {
    case Outcome::linked: {
        ++shown;
        ++linked;
        const Rung rung = rungOf(result.outcome, result.evidence);
        if (rung < Rung::followed)
            ++nofollow;
        followed += rung >= Rung::followed ? 1 : 0;
        indexable += rung >= Rung::indexable ? 1 : 0;
        break;
    }
    case Outcome::named:
        ++shown;
        ++named;
        break;
    case Outcome::shown:
        ++shown;
        break;
    case Outcome::notShown:
        ++notShown;
        break;
    case Outcome::blocked:
        ++blocked;
        break;
    case Outcome::unknown:
        ++unknown;
        break;
    }
}

} // namespace tarnel::proof
