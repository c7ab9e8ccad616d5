#include "browser/memory_watcher.h"

#include "browser/browser_log.h"

#include <QHash>

namespace tarnel::browser {

namespace {

constexpr char limitVariable[] = "TARNEL_RENDERER_MEMORY_LIMIT_MB";

} // namespace

MemoryWatcher::MemoryWatcher(std::function<QList<WatchedRenderer>()> renderers, QObject *parent)
    : QObject(parent)
    , m_renderers(std::move(renderers))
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
    if (qEnvironmentVariableIsEmpty(limitVariable))
        return defaultLimit;
    const QString text = qEnvironmentVariable(limitVariable);
    bool ok = false;
    const qint64 megabytes = text.trimmed().toLongLong(&ok);
    if (ok && megabytes >= 0 && megabytes <= largestLimitMegabytes)
        return megabytes << 20;
    qCWarning(browserLog).noquote()
        << limitVariable << "=" << text << "is not a number of megabytes from 0 to"
        << largestLimitMegabytes << "; the limit stays at" << (defaultLimit >> 20) << "MB";
    return defaultLimit;
}

void MemoryWatcher::check()
{
    // Pages of one site may share a renderer: read each renderer once, and
    // tell every page of one that is ended.
    QHash<qint64, QList<WatchedRenderer>> byRenderer;
    for (WatchedRenderer &watched : m_renderers()) {
        if (watched.process.pid > 0)
            byRenderer[watched.process.pid].append(std::move(watched));
    }
    for (auto it = byRenderer.cbegin(); it != byRenderer.cend(); ++it) {
        const renderer::Process &process = it.value().constFirst().process;
        // Nothing is read, and nothing ended, of a process that the id no longer names.
        const std::optional<qint64> used = renderer::privateMemory(process);
        if (!used || *used <= m_limit)
            continue;
        qCDebug(browserLog) << "renderer" << process.pid << "uses" << *used << "bytes; ending it";
        if (!renderer::end(process))
            continue;
        // The engine hears of the end only from the event loop, after this.
        for (const WatchedRenderer &watched : it.value()) {
            if (watched.ended)
                watched.ended();
        }
    }
}

} // namespace tarnel::browser
