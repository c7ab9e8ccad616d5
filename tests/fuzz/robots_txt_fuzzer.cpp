// Arbitrary bytes as a robots.txt: the first byte says how many of the rest
// form the path asked about (a short one, as addresses are), the others are
// the file. The parser must neither crash nor take long, and its answer must
// not depend on the case of the crawler's name.
#include "proof/robots_txt.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t pathLength = std::min<std::size_t>(data[0], size - 1);
    const std::string_view path(reinterpret_cast<const char *>(data + 1), pathLength);
    const std::string_view body(
        reinterpret_cast<const char *>(data + 1 + pathLength), size - 1 - pathLength);
    const tarnel::proof::RobotsTxt file = tarnel::proof::parseRobotsTxt(body);
    for (const std::string_view agent : {"googlebot", "baiduspider", "bingbot"}) {
        const bool allowed = tarnel::proof::isAllowedBy(file, agent, path);
        const std::string upper = agent == "googlebot" ? "GoogleBot"
            : agent == "bingbot"                       ? "BINGBOT"
                                                       : "BaiduSpider";
        if (tarnel::proof::isAllowedBy(file, upper, path) != allowed) {
            std::fprintf(stderr, "broken: the crawler's case changed the answer\n");
            std::abort();
        }
    }
    (void)tarnel::proof::robotsPathOf(path);
    return 0;
}
