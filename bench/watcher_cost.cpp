// The memory watcher's own cost: the engine's pane page holds about 800 MB,
// and its renderer is looked at many times over, as the poll's thread looks
// (a read of the statm it holds open) and as the end's check on the GUI
// thread does (the file opened afresh). Prints the time of one look and what
// polling every 500 ms costs a core.
#include "browser/browser_engine.h"
#include "browser/browser_process.h"
#include "browser/memory_watcher.h"
#include "browser/renderer_process.h"
#include "browser/web_page.h"
#include "browser/web_pane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <ctime>

namespace {

double threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

} // namespace

int main(int argc, char **argv)
{
    using namespace tarnel;
    browser::prepareProcess();
    QApplication application(argc, argv);
    browser::Engine engine;
    QWidget window;
    browser::WebPane *pane = engine.createPane(&window);
    pane->setGeometry(0, 0, 0, 0);
    window.show();
    pane->setAddress(QStringLiteral(
        "data:text/html,<script>window.kept=[];for(let i=0;i<50;++i){const b=new "
        "Uint8Array(16<<20);b.fill(1);kept.push(b);}document.title='full'</script>"));
    if (!QTest::qWaitFor([&] { return pane->caption() == QStringLiteral("full"); }, 30000)) {
        std::fprintf(stderr, "the page did not fill its memory\n");
        return 1;
    }
    browser::WebPage *page = pane->webPage();
    const std::optional<browser::renderer::Process> process = page->rendererProcess();
    if (!process) {
        std::fprintf(stderr, "the renderer cannot be told\n");
        return 1;
    }
    std::printf("renderer private memory: %lld MiB\n",
        static_cast<long long>(browser::renderer::privateMemory(*process).value_or(-1) >> 20));

    const browser::renderer::MemoryReader reader(*process);
    browser::MemoryWatcher watcher(
        [&] {
            return QList<browser::WatchedRenderer>{{*process, {}}};
        },
        nullptr);
    watcher.setLimit(qint64(64) << 30); // never reached: the look alone is timed
    const auto time = [](const char *what, const auto &look) {
        constexpr int looks = 20000;
        QElapsedTimer wall;
        const double cpuBefore = threadCpuNs();
        wall.start();
        for (int i = 0; i < looks; ++i)
            look();
        const double wallNs = double(wall.nsecsElapsed()) / looks;
        const double cpuNs = (threadCpuNs() - cpuBefore) / looks;
        std::printf("%s: %.1f us wall, %.1f us CPU a look; every %d ms: %.4f %% of a core\n", what,
            wallNs / 1e3, cpuNs / 1e3, browser::MemoryWatcher::pollMs,
            100.0 * cpuNs / (browser::MemoryWatcher::pollMs * 1e6));
    };
    time("the poll's look", [&] { return reader.privateMemory(); });
    time("the end's check", [&] { watcher.check(); });
    return 0;
}
