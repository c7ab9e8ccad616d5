// Settings of the build: fixed values chosen when the program is configured.
// They live in a small library of their own, so that the test suite can link
// a variant that points at local stand-ins.
#pragma once

#include <string_view>

namespace tarnel::settings {

extern const std::string_view makersPage; // "http://" + host + "/"
extern const std::string_view batchQueryHost; // host name of the batch-query service
extern const std::string_view sponsorPage; // absolute address opened by the banner

// The host of a maker's page: without the scheme and without the closing slash.
constexpr std::string_view domainOfPage(std::string_view page)
{
    constexpr std::string_view scheme = "http://";
    if (page.substr(0, scheme.size()) == scheme)
        page.remove_prefix(scheme.size());
    if (!page.empty() && page.back() == '/')
        page.remove_suffix(1);
    return page;
}

inline std::string_view makersDomain()
{
    return domainOfPage(makersPage);
}

} // namespace tarnel::settings
