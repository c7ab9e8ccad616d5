#include "browser/memory_watcher.h"

#include "browser/browser_log.h"

#include <QHash>
#include <QMetaObject>

#include <chrono>

namespace tarnel::browser {

namespace {

constexpr char limitVariable[] = "TARNEL_RENDERER_MEMORY_LIMIT_MB";

bool anyPastLimit(const std::vector<renderer::Process> &processes, qint64 limit)
{
    for (const renderer::Process &process : processes) {
        const std::optional<qint64> used = renderer::privateMemory(process);
        if (used && *used > limit)
            return true;
    }
    return false;
}

} // namespace

MemoryWatcher::MemoryWatcher(std::function<QList<WatchedRenderer>()> renderers, QObject *parent)
    : QObject(parent)
    , m_renderers(std::move(renderers))
    , m_limit(limitFromEnvironment())
    , m_polledLimit(m_limit)
    , m_poller([this](const std::stop_token &stop) { poll(stop); })
{
}

MemoryWatcher::~MemoryWatcher()
{
    m_poller.request_stop();
    m_poller.join();
}

void MemoryWatcher::setLimit(qint64 bytes)
{
    m_limit = bytes;
    {
        const std::lock_guard lock(m_mutex);
        m_polledLimit = m_limit;
    }
    refresh();
}

void MemoryWatcher::refresh()
{
    std::vector<renderer::Process> processes;
    if (m_limit > 0) {
        for (const WatchedRenderer &watched : m_renderers()) {
            if (watched.process.pid > 0)
                processes.push_back(watched.process);
        }
    }
    {
        const std::lock_guard lock(m_mutex);
        m_polled = std::move(processes);
    }
    m_changed.notify_all();
}

void MemoryWatcher::poll(const std::stop_token &stop)
{
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        // Nothing to read: sleep until there is.
        m_changed.wait(lock, stop, [this] { return m_polledLimit > 0 && !m_polled.empty(); });
        if (stop.stop_requested())
            return;
        const std::vector<renderer::Process> processes = m_polled;
        const qint64 limit = m_polledLimit;
        lock.unlock();
        const bool past = anyPastLimit(processes, limit);
        lock.lock();
        // The end itself, and telling the pages, belong to the pages' thread,
        // so that a page hears why before the engine tells it of the end.
        if (past && !m_checkQueued) {
            m_checkQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    {
                        const std::lock_guard guard(m_mutex);
                        m_checkQueued = false;
                    }
                    check();
                },
                Qt::QueuedConnection);
        }
        m_changed.wait_for(lock, stop, std::chrono::milliseconds(pollMs), [] { return false; });
    }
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
    if (m_limit <= 0)
        return;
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
