// The settings of the build: the maker's domain taken from the maker's page.
#include "contract/settings.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace {

// Compares domainOfPage with a table of pages and their expected domains, once at compile time and
// then at run time.
TEST(Settings, DomainOfPageDropsSchemeAndClosingSlash)
{
    using tarnel::settings::domainOfPage;
    // Fails to compile if the function stops being constexpr.
    static_assert(domainOfPage("http://maker.tarnel.test/") == "maker.tarnel.test");
    const std::pair<std::string_view, std::string_view> cases[]{
        {"http://maker.tarnel.test/", "maker.tarnel.test"},
        {"http://a/", "a"},
        {"http://host", "host"},
        {"host/", "host"},
        {"https://host/", "https://host"},
        {"http://", ""},
        {"", ""},
        {"http://host//", "host/"},
    };
    for (const auto &[page, domain] : cases)
        EXPECT_EQ(domainOfPage(page), domain) << page;
}

} // namespace
