// The one rule of politeness: no query host gets two requests from this
// process less than a spacing apart (5 s of the walk's seconds), whichever
// walk asks, and the program's own requests (a second look at a page, a
// robots.txt; page_probe.h) count as requests too. Those keep clear of each
// walk's next page as well: a walk alone keeps its pace and its order, so
// they wait for it, not it for them. Qt-free, with the time given, so that it
// is tested as it is; the program shares one across its walks.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnel::service {

class HostSpacing final {
public:
    using Clock = std::chrono::steady_clock;
    using Milliseconds = std::chrono::milliseconds;

    // The spacing a host's requests keep; the time they are measured by.
    explicit HostSpacing(
        Milliseconds spacing, std::function<Clock::time_point()> now = &Clock::now);

    static constexpr int spacingSeconds = 5;
    // Added to the spacing in real time, whatever the walk's clock: the
    // engine shows the program a frame's request and its network service
    // sends it up to about 12 ms later (measured on a loaded machine), so a
    // spacing counted from the moment the program sees it needs this much
    // more to hold at the host.
    static constexpr Milliseconds handOffMargin{15};

    Milliseconds spacing() const { return m_spacing; }

    // How long `host` is still busy from now on (0: it may be asked now).
    Milliseconds busyFor(std::string_view host) const;
    // Takes `host` for a request now if it is free; otherwise how long to wait.
    std::optional<Milliseconds> take(std::string_view host);
    // The first of `hosts`, in their order, that is free, held for a request
    // that goes out a moment later (a walk's frame): nobody else gets the host
    // until noteRequest says it went, or until two spacings passed without it.
    // nullopt, with the shortest wait in `wait`, when none is free.
    std::optional<std::size_t> takeFirstFree(
        const std::vector<std::string> &hosts, Milliseconds *wait = nullptr);

    // A request to `host` went out now (a frame the engine sent): the host's
    // spacing counts from the later of this and its last taking.
    void noteRequest(std::string_view host);

    // Walk `walk`'s next page goes to `host` in `in` from now (by its pace).
    // From a spacing before then until the walk takes that page (reserve
    // again, or unreserve), or two spacings past it, the host is kept clear of
    // the program's own requests: one that would fall there waits until a
    // spacing after the page's request. A walk's own taking ignores these.
    void reserve(int walk, std::string_view host, Milliseconds in);
    void unreserve(int walk);
    // For a request of the program's own, held as takeFirstFree holds: takes
    // `host` if it is free and no walk's next page is due to it within a
    // spacing; otherwise how long to wait before asking again.
    std::optional<Milliseconds> takeClearOfWalks(std::string_view host);

    // Hosts kept (those asked within the last spacing): the memory stays bounded.
    std::size_t hostsKept() const { return m_lastRequest.size(); }

private:
    struct Host {
        Clock::time_point last; // taken, or its request seen, whichever was later
        bool held = false; // taken for a request not yet seen
    };
    struct Reservation {
        std::string host;
        Clock::time_point due;
    };
    void forgetOld(Clock::time_point now);
    void mark(std::string_view host, Clock::time_point now, bool held);
    // How long the walks' next pages keep `key` from the program's own requests.
    Milliseconds reservedFor(const std::string &key, Clock::time_point now) const;

    Milliseconds m_spacing;
    std::function<Clock::time_point()> m_now;
    std::map<std::string, Host, std::less<>> m_lastRequest;
    std::map<int, Reservation> m_reserved; // by walk
};

// The key a request's host is spaced by: its name in lower case, any closing dot dropped.
std::string spacingKey(std::string_view host);

} // namespace tarnel::service
