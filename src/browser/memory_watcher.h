// Watches the memory of the renderers behind the engine's pages, with a
// cheap poll, and ends a renderer that passes the limit: a page filling
// buffers must not take the machine with it.
#pragma once

#include "browser/renderer_process.h"

#include <QList>
#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace tarnel::browser {

// A renderer to watch, as it was when its page first saw it, and what to do
// once it has been ended.
struct WatchedRenderer {
    renderer::Process process;
    std::function<void()> ended;
};

class MemoryWatcher final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 defaultLimit = qint64(1) << 30;
    // Past 1 TiB, a value is a slip of the keyboard rather than a limit.
    static constexpr qint64 largestLimitMegabytes = qint64(1) << 20;
    // Looks come every pollMs near the limit, and up to longestPollMs apart
    // while every renderer is so far below it that growing by fastestGrowth
    // bytes a second it could not pass it in between.
    static constexpr int pollMs = 500;
    static constexpr int longestPollMs = 2000;
    static constexpr qint64 fastestGrowth = qint64(512) << 20;

    // `renderers` lists the renderers to watch; it is called on this
    // object's thread, by refresh() and check().
    explicit MemoryWatcher(std::function<QList<WatchedRenderer>()> renderers, QObject *parent);

    // The limit in bytes for one renderer's own memory; 0 or less turns the watch off.
    void setLimit(qint64 bytes);
    qint64 limit() const { return m_limit; }
    // The limit from TARNEL_RENDERER_MEMORY_LIMIT_MB (0 turns the watch off),
    // else the default. A value that is no number of megabytes from 0 to
    // largestLimitMegabytes is refused with a warning.
    static qint64 limitFromEnvironment();

    // Takes the renderers to poll from `renderers` anew; called whenever a
    // page may have changed its renderer.
    void refresh();
    // One look at every renderer from this object's thread, ending those past
    // the limit. The poll calls it once a renderer is seen past the limit.
    void check();

private:
    // The poll runs on a thread of its own: waking the GUI thread twice a
    // second runs the engine's pending work with it, at a hundred times the
    // cost of the reads themselves.
    void poll(const std::stop_token &stop);

    std::function<QList<WatchedRenderer>()> m_renderers;
    qint64 m_limit;

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::vector<renderer::Process> m_polled; // guarded by m_mutex
    quint64 m_polledChanges = 0; // guarded by m_mutex
    qint64 m_polledLimit; // guarded by m_mutex
    bool m_checkQueued = false; // guarded by m_mutex
    // Last: destroyed first, it stops and joins before anything it reads is gone.
    std::jthread m_poller;
};

} // namespace tarnel::browser
