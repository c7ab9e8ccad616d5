#include "run/domain.h"

#include "contract/run_domain.h"

#include <vector>

namespace tarnel::run {

namespace {

bool isLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

bool isTrailByte(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// One GBK character a piece: a lead byte with the trail byte after it. A lead
// byte without one stands alone, and no host may hold it.
std::vector<std::string_view> characters(std::string_view gbk)
{
    // The pieces are views into the caller's bytes, which must outlive them.
    std::vector<std::string_view> result;
    for (std::size_t i = 0; i < gbk.size();) {
        const bool pair = i + 1 < gbk.size() && isLeadByte(static_cast<unsigned char>(gbk[i]))
            && isTrailByte(static_cast<unsigned char>(gbk[i + 1]));
        const std::size_t length = pair ? 2 : 1;
        result.push_back(gbk.substr(i, length));
        i += length;
    }
    return result;
}

// Compared with whole pieces, because the same two bytes can also be the end of one character and
// the start of the next.
constexpr std::string_view ideographicSpace = "\xA1\xA1";

bool isBlank(std::string_view character)
{
    return character == " " || character == "\t" || character == "\n" || character == "\v"
        || character == "\f" || character == "\r" || character == ideographicSpace;
}

// The prefix must be given in lower case: capitals are folded in the text alone.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

ui::Text cleanedDomain(std::string_view typed)
{
    const auto pieces = characters(typed);
    std::size_t first = 0;
    std::size_t last = pieces.size();
    while (first < last && isBlank(pieces[first]))
        ++first;
    while (last > first && isBlank(pieces[last - 1]))
        --last;
    ui::Text domain;
    for (std::size_t i = first; i < last; ++i)
        domain.append(pieces[i]);

    for (const std::string_view scheme : {"http://", "https://"}) {
        if (startsWithIgnoringCase(domain, scheme)) {
            domain.erase(0, scheme.size());
            break;
        }
    }
    // Looking at one byte is enough: "/" is 0x2F, below the lowest trail byte 0x40, so it cannot
    // be half of a character.
    if (!domain.empty() && domain.back() == '/')
        domain.pop_back();
    return domain;
}

bool mayBeDomain(std::string_view cleaned)
{
    if (cleaned.empty())
        return false;
    for (const std::string_view character : characters(cleaned)) {
        if (character.size() == 2) {
            if (character == ideographicSpace)
                return false;
            continue;
        }
        const char c = character.front();
        // A single byte this high is a lead byte without its trail byte, or 0x80 or 0xFF, which
        // start no pair.
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
        if (!isLetterOrDigit(c) && c != '-' && c != '_' && c != '.')
            return false;
    }
    return true;
}

bool isAsciiDomain(std::string_view ascii)
{
    constexpr std::size_t longestLabel = 63;
    constexpr std::size_t longestName = 253;
    if (ascii.empty() || ascii.size() > longestName)
        return false;
    std::size_t labelStart = 0;
    // The "<=" lets a closing dot count: after "a.com." the last label starts at 6, the size, and
    // is refused as empty.
    while (labelStart <= ascii.size()) {
        const std::size_t dot = ascii.find('.', labelStart);
        const std::size_t end = dot == std::string_view::npos ? ascii.size() : dot;
        const std::string_view label = ascii.substr(labelStart, end - labelStart);
        if (label.empty() || label.size() > longestLabel || label.front() == '-'
            || label.back() == '-')
            return false;
        for (const char c : label) {
            if (!isLetterOrDigit(c) && c != '-' && c != '_')
                return false;
        }
        if (dot == std::string_view::npos)
            break;
        labelStart = dot + 1;
    }
    return true;
}

} // namespace tarnel::run

namespace tarnel::ui {

DomainCheck RunDomain::check(const Text &typed, const DomainNames &names)
{
    RunDomain domain;
    domain.m_typed = typed;
    domain.m_host = run::cleanedDomain(typed);
    if (domain.m_host.empty())
        return {.refusal = DomainRefusal::empty};
    domain.m_ascii = run::mayBeDomain(domain.m_host) ? names.asciiForm(domain.m_host) : Text();
    if (!run::isAsciiDomain(domain.m_ascii))
        return {.refusal = DomainRefusal::notADomain};
    // One spelling per domain ("例子。中国" is "例子.中国").
    domain.m_readable = names.unicodeForm(domain.m_ascii);
    const std::string registrable = names.registrableDomain(domain.m_ascii);
    domain.m_siteAscii = registrable.empty() ? domain.m_ascii : registrable;
    domain.m_siteUnicode
        = registrable.empty() ? domain.m_readable : names.unicodeForm(domain.m_siteAscii);
    return {.domain = std::move(domain)};
}

} // namespace tarnel::ui
