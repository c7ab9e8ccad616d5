// Watches the memory of the renderers behind the engine's pages, with a
// cheap poll, and ends a renderer that passes the limit: a page filling
// buffers must not take the machine with it.
#pragma once

#include "browser/renderer_process.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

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
    static constexpr int pollMs = 500;

    // `renderers` lists the renderers to watch at each poll.
    explicit MemoryWatcher(std::function<QList<WatchedRenderer>()> renderers, QObject *parent);

    // The limit in bytes for one renderer's own memory; 0 or less turns the watch off.
    void setLimit(qint64 bytes);
    qint64 limit() const { return m_limit; }
    // The limit from TARNEL_RENDERER_MEMORY_LIMIT_MB (0 turns the watch off),
    // else the default. A value that is no number of megabytes from 0 to
    // largestLimitMegabytes is refused with a warning.
    static qint64 limitFromEnvironment();

    // One look at every renderer, as the timer takes it.
    void check();

private:
    std::function<QList<WatchedRenderer>()> m_renderers;
    QTimer m_timer;
    qint64 m_limit = defaultLimit;
};

} // namespace tarnel::browser
