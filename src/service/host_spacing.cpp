/*
 * Keeps, for each host, the time of its last request and, for each walk, when its next page is
 * due, and answers each request with leave to go or a time to wait. Every taking checks first and
 * marks after, and a held host stays blocked until its request is noted or two spacings pass. The
 * maps have no lock, so calls must not overlap.
 */
#include "service/host_spacing.h"

#include <algorithm>
#include <cctype>

namespace tarnel::service {

HostSpacing::HostSpacing(Milliseconds spacing, std::function<Clock::time_point()> now)
    : m_spacing(spacing)
    , m_now(std::move(now))
{
}

HostSpacing::Milliseconds HostSpacing::busyFor(std::string_view host) const
{
    const auto found = m_lastRequest.find(spacingKey(host));
    if (found == m_lastRequest.end())
        return Milliseconds(0);
    const Host &known = found->second;
    const auto now = m_now();
    // A request held for and not yet seen: the spacing has not begun.
    if (known.held && now < known.last + 2 * m_spacing)
        return m_spacing;
    const auto free = known.last + m_spacing;
    // Rounded up, so that a fraction of a millisecond left never reads as 0, which callers take to
    // mean free.
    return now >= free ? Milliseconds(0) : std::chrono::ceil<Milliseconds>(free - now);
}

std::optional<HostSpacing::Milliseconds> HostSpacing::take(std::string_view host)
{
    const Milliseconds wait = busyFor(host);
    if (wait > Milliseconds(0))
        return wait;
    mark(host, m_now(), false);
    return std::nullopt;
}

std::optional<std::size_t> HostSpacing::takeFirstFree(
    const std::vector<std::string> &hosts, Milliseconds *wait)
{
    // Also the answer for an empty list: wait one full spacing.
    Milliseconds shortest = m_spacing;
    for (std::size_t index = 0; index < hosts.size(); ++index) {
        const Milliseconds busy = busyFor(hosts[index]);
        if (busy == Milliseconds(0)) {
            mark(hosts[index], m_now(), true);
            return index;
        }
        shortest = std::min(shortest, busy);
    }
    if (wait)
        *wait = shortest;
    return std::nullopt;
}

void HostSpacing::noteRequest(std::string_view host)
{
    mark(host, m_now(), false);
}

void HostSpacing::reserve(int walk, std::string_view host, Milliseconds in)
{
    m_reserved[walk] = {.host = spacingKey(host), .due = m_now() + in};
}

void HostSpacing::unreserve(int walk)
{
    m_reserved.erase(walk);
}

std::optional<HostSpacing::Milliseconds> HostSpacing::takeClearOfWalks(std::string_view host)
{
    const std::string key = spacingKey(host);
    // Both must be clear, so the longer wait counts.
    const Milliseconds wait = std::max(busyFor(key), reservedFor(key, m_now()));
    if (wait > Milliseconds(0))
        return wait;
    mark(key, m_now(), true);
    return std::nullopt;
}

HostSpacing::Milliseconds HostSpacing::reservedFor(
    const std::string &key, Clock::time_point now) const
{
    Milliseconds longest{0};
    for (const auto &[walk, reserved] : m_reserved) {
        // Past two spacings late, the walk is taken to have stopped.
        if (reserved.host != key || now < reserved.due - m_spacing
            || now >= reserved.due + 2 * m_spacing)
            continue;
        // A spacing after the page, due or late: by then its request is seen.
        const auto free = std::max(reserved.due, now) + m_spacing;
        // With a spacing of 5000 ms, a page due in 3000 gives a wait of 8000, and one 1000 late
        // gives 5000. The longest over all walks wins.
        longest = std::max(longest, std::chrono::ceil<Milliseconds>(free - now));
    }
    return longest;
}

void HostSpacing::mark(std::string_view host, Clock::time_point now, bool held)
{
    // Must run before the lookup below, or it could erase the entry that `known` refers to.
    forgetOld(now);
    Host &known = m_lastRequest[spacingKey(host)];
    known.last = std::max(known.last, now);
    known.held = held;
}

void HostSpacing::forgetOld(Clock::time_point now)
{
    std::erase_if(m_lastRequest, [&](const auto &entry) {
        const Host &known = entry.second;
        // An entry goes only once busyFor would answer 0 for it, so forgetting it changes no
        // answer.
        return known.last + (known.held ? 2 * m_spacing : m_spacing) <= now;
    });
}

std::string spacingKey(std::string_view host)
{
    std::string key(host);
    while (!key.empty() && key.back() == '.')
        key.pop_back();
    // The character is taken as unsigned because tolower is undefined for negative values other
    // than EOF.
    std::transform(
        key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return key;
}

} // namespace tarnel::service
