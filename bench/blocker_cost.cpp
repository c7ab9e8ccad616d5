// What the request interceptor's walk check costs a request: the decision
// on the addresses a query frame's image (blocked), its script (let through)
// and a request of the maker's page bring, timed many times over. Qt makes
// no request info outside the engine, so the check is timed as the
// interceptor calls it; block() itself only sets a flag.
#include "browser/request_blocker.h"

#include <QElapsedTimer>
#include <QUrl>

#include <cstdio>
#include <ctime>

namespace {

double processCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

} // namespace

int main()
{
    using tarnel::browser::RequestBlocker;
    using Info = QWebEngineUrlRequestInfo;
    const QUrl walk(QStringLiteral(
        "http://127.0.0.1:40213/seo/seo.asp?url=shop.example/&page=52&auto=yes&ttime=15"));
    const QUrl maker(QStringLiteral("http://maker.tarnel.test/"));
    const QUrl queryOrigin(QStringLiteral("http://q1.tarnel.test/"));
    struct Case {
        const char *name;
        const QUrl &firstParty;
        Info::ResourceType type;
        bool blocked;
    };
    const Case cases[] = {
        {"query frame's image (blocked)", walk, Info::ResourceTypeImage, true},
        {"query frame's script (let through)", walk, Info::ResourceTypeScript, false},
        {"maker's page image (let through)", maker, Info::ResourceTypeImage, false},
    };
    constexpr int looks = 1'000'000;
    for (const Case &c : cases) {
        int blocked = 0;
        QElapsedTimer wall;
        const double cpuBefore = processCpuNs();
        wall.start();
        for (int i = 0; i < looks; ++i)
            blocked += RequestBlocker::isNeedlessInWalk(c.firstParty, queryOrigin, c.type) ? 1 : 0;
        const double wallNs = double(wall.nsecsElapsed()) / looks;
        const double cpuNs = (processCpuNs() - cpuBefore) / looks;
        if ((blocked == looks) != c.blocked) {
            std::fprintf(stderr, "%s: decided wrongly\n", c.name);
            return 1;
        }
        std::printf("%-36s %7.1f ns wall, %7.1f ns CPU a request\n", c.name, wallNs, cpuNs);
    }
    return 0;
}
