// The spacing of requests to one host across walks, with the time given.
#include "service/host_spacing.h"

#include <gtest/gtest.h>

namespace {

using tarnel::service::HostSpacing;
using namespace std::chrono_literals;

struct Fixture {
    HostSpacing::Clock::time_point now{};
    HostSpacing spacing{5000ms, [this] { return now; }};
};

TEST(HostSpacing, AHostWaitsOutItsSpacingWhoeverAsks)
{
    Fixture f;
    EXPECT_EQ(f.spacing.take("rank.example"), std::nullopt);
    f.now += 1200ms;
    // Another walk, the same host in another spelling: still the same host.
    EXPECT_EQ(f.spacing.take("RANK.example."), 3800ms);
    EXPECT_EQ(f.spacing.busyFor("rank.example"), 3800ms);
    EXPECT_EQ(f.spacing.take("whois.example"), std::nullopt);
    f.now += 3800ms;
    EXPECT_EQ(f.spacing.take("rank.example"), std::nullopt);
    EXPECT_EQ(f.spacing.busyFor("rank.example"), 5000ms);
}

TEST(HostSpacing, TakesTheFirstFreeHostInOrderOrTellsTheShortestWait)
{
    struct Case {
        const char *name;
        std::vector<std::string> taken; // a moment apart, oldest first
        std::vector<std::string> asked;
        std::optional<std::size_t> chosen;
        HostSpacing::Milliseconds wait;
    };
    const std::vector<Case> cases{
        {.name = "first free", .taken = {}, .asked = {"a", "b"}, .chosen = 0, .wait = 0ms},
        {.name = "busy skipped",
            .taken = {"a"},
            .asked = {"a", "b", "a"},
            .chosen = 1,
            .wait = 0ms},
        {.name = "all busy",
            .taken = {"a", "b"},
            .asked = {"b", "a"},
            .chosen = std::nullopt,
            .wait = 3000ms},
        {.name = "one host",
            .taken = {"a"},
            .asked = {"a", "a", "a"},
            .chosen = std::nullopt,
            .wait = 4000ms},
        {.name = "nothing asked", .taken = {}, .asked = {}, .chosen = std::nullopt, .wait = 5000ms},
    };
    for (const Case &c : cases) {
        Fixture f;
        for (const std::string &host : c.taken) {
            EXPECT_EQ(f.spacing.take(host), std::nullopt) << c.name;
            f.now += 1000ms;
        }
        HostSpacing::Milliseconds wait{0};
        EXPECT_EQ(f.spacing.takeFirstFree(c.asked, &wait), c.chosen) << c.name;
        if (!c.chosen)
            EXPECT_EQ(wait, c.wait) << c.name;
        else
            EXPECT_GT(f.spacing.busyFor(c.asked[*c.chosen]), 0ms) << c.name;
    }
}

// A walk's next page keeps the program's own requests off its host from a
// spacing before it is due until a spacing after its request; the walks
// themselves take the host as before.
TEST(HostSpacing, TheWalksNextPageKeepsTheProgramsOwnRequestsClear)
{
    Fixture f;
    f.spacing.reserve(0, "rank.example", 8000ms);
    // Clear of it: more than a spacing before the page.
    f.now += 2000ms;
    EXPECT_EQ(f.spacing.takeClearOfWalks("whois.example"), std::nullopt);
    EXPECT_EQ(f.spacing.takeClearOfWalks("RANK.example."), std::nullopt);
    f.spacing.noteRequest("rank.example");
    // Within the spacing before it: until a spacing after it is due.
    f.now += 1500ms;
    EXPECT_EQ(f.spacing.takeClearOfWalks("rank.example"), 9500ms);
    // The walk is not held back by it, only by the spacing.
    f.now += 3500ms;
    EXPECT_EQ(f.spacing.takeFirstFree({"rank.example"}), std::optional<std::size_t>(0));
    // Late: a spacing from now; then, its page taken, from its request.
    f.now += 2000ms;
    EXPECT_EQ(f.spacing.takeClearOfWalks("rank.example"), 5000ms);
    f.spacing.reserve(0, "whois.example", 8000ms);
    f.spacing.noteRequest("rank.example");
    f.now += 1000ms;
    EXPECT_EQ(f.spacing.takeClearOfWalks("rank.example"), 4000ms);
    // The next one's host from a spacing before it; a walk stopped frees it.
    f.now += 2500ms;
    EXPECT_EQ(f.spacing.takeClearOfWalks("whois.example"), 9500ms);
    f.spacing.unreserve(0);
    EXPECT_EQ(f.spacing.takeClearOfWalks("whois.example"), std::nullopt);
}

TEST(HostSpacing, AReservationLapsesTwoSpacingsAfterItsPageWasDue)
{
    Fixture f;
    f.spacing.reserve(3, "rank.example", 1000ms);
    f.now += 10999ms;
    EXPECT_EQ(f.spacing.takeClearOfWalks("rank.example"), 5000ms);
    f.now += 1ms;
    EXPECT_EQ(f.spacing.takeClearOfWalks("rank.example"), std::nullopt);
}

TEST(HostSpacing, ForgetsHostsOnceTheirSpacingIsOver)
{
    Fixture f;
    for (int host = 0; host < 1000; ++host) {
        f.spacing.take("host" + std::to_string(host) + ".example");
        f.now += 100ms;
    }
    // Only those of the last five seconds are kept.
    EXPECT_LE(f.spacing.hostsKept(), 51U);
}

} // namespace
