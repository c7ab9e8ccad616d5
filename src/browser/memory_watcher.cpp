#include "browser/memory_watcher.h"

#include "browser/browser_log.h"
#include "browser/renderer_process.h"
#include "browser/web_page.h"

#include <QHash>

namespace tarnel::browser {

MemoryWatcher::MemoryWatcher(std::function<QList<WebPage *>()> pages, QObject *parent)
    : QObject(parent)
    , m_pages(std::move(pages))
{
    m_timer.setInterval(pollMs);
    connect(&m_timer, &QTimer::timeout, this, &MemoryWatcher::check);
    setLimit(limitFromEnvironment());
}

void MemoryWatcher::setLimit(qint64 bytes)
{
    m_limit = bytes;
    if (m_limit > 0)
        m_timer.start();
    else
        m_timer.stop();
}

qint64 MemoryWatcher::limitFromEnvironment()
{
    bool ok = false;
    const qint64 megabytes
        = qEnvironmentVariable("TARNEL_RENDERER_MEMORY_LIMIT_MB").toLongLong(&ok);
    return ok ? megabytes << 20 : defaultLimit;
}

void MemoryWatcher::check()
{
    // Pages of one site may share a renderer: read each renderer once, and
    // tell every page of one that is ended why.
    QHash<qint64, QList<WebPage *>> byRenderer;
    for (WebPage *page : m_pages()) {
        const qint64 pid = page->renderProcessPid();
        if (pid > 0)
            byRenderer[pid].append(page);
    }
    for (auto it = byRenderer.cbegin(); it != byRenderer.cend(); ++it) {
        const std::optional<qint64> used = renderer::privateMemory(it.key());
        if (!used || *used <= m_limit)
            continue;
        // The engine hears of the end only from the event loop, after this.
        qCDebug(browserLog) << "renderer" << it.key() << "uses" << *used << "bytes; ending it";
        if (!renderer::end(it.key()))
            continue;
        for (WebPage *page : it.value())
            page->expectRendererEnd(WebPage::RendererEnd::outOfMemory);
    }
}

} // namespace tarnel::browser
