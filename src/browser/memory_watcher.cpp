#include "browser/memory_watcher.h"

#include "browser/browser_log.h"

#include <QHash>
#include <QMetaObject>

#include <algorithm>
#include <chrono>

namespace tarnel::browser {

namespace {

constexpr char limitVariable[] = "TARNEL_RENDERER_MEMORY_LIMIT_MB";

// The least room any renderer has left below `limit`; negative once one has passed it.
qint64 leastRoom(const std::vector<renderer::MemoryReader> &readers, qint64 limit)
{
    qint64 room = limit;
    for (const renderer::MemoryReader &reader : readers) {
        if (const std::optional<qint64> used = reader.privateMemory())
            room = std::min(room, limit - *used);
    }
    return room;
}

// Far below the limit, a renderer growing as fast as the watch allows for
// cannot pass it before the next look; near it, looks come every pollMs.
std::chrono::milliseconds nextLook(qint64 room)
{
    const qint64 reachedInMs = room / (MemoryWatcher::fastestGrowth / 1000);
    return std::chrono::milliseconds(
        std::clamp<qint64>(reachedInMs, MemoryWatcher::pollMs, MemoryWatcher::longestPollMs));
}

// Readers for `processes`, keeping those already open.
std::vector<renderer::MemoryReader> reopen(
    std::vector<renderer::MemoryReader> open, const std::vector<renderer::Process> &processes)
{
    std::vector<renderer::MemoryReader> readers;
    readers.reserve(processes.size());
    for (const renderer::Process &process : processes) {
        const auto kept = std::find_if(open.begin(), open.end(),
            [&](const renderer::MemoryReader &reader) { return reader.process() == process; });
        if (kept != open.end())
            readers.push_back(std::move(*kept));
        else
            readers.emplace_back(process);
    }
    return readers;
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
        if (processes == m_polled)
            return;
        m_polled = std::move(processes);
        ++m_polledChanges;
    }
    m_changed.notify_all();
}

void MemoryWatcher::poll(const std::stop_token &stop)
{
    std::vector<renderer::MemoryReader> readers;
    quint64 readersFor = 0;
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        // Nothing to read: sleep until there is.
        m_changed.wait(lock, stop, [this] { return m_polledLimit > 0 && !m_polled.empty(); });
        if (stop.stop_requested())
            return;
        const qint64 limit = m_polledLimit;
        if (readersFor != m_polledChanges) {
            readersFor = m_polledChanges;
            readers = reopen(std::move(readers), m_polled);
        }
        lock.unlock();
        const qint64 room = leastRoom(readers, limit);
        const bool past = room < 0;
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
        m_changed.wait_for(lock, stop, nextLook(room), [] { return false; });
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
