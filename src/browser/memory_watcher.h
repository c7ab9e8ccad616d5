// Watches the memory of the renderers behind the engine's pages, with a
// cheap poll, and ends a renderer that passes the limit: a page filling
// buffers must not take the machine with it.
#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

namespace tarnel::browser {

class WebPage;

class MemoryWatcher final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 defaultLimit = qint64(1) << 30;
    static constexpr int pollMs = 500;

    // `pages` lists the pages to watch at each poll.
    explicit MemoryWatcher(std::function<QList<WebPage *>()> pages, QObject *parent);

    // The limit in bytes for one renderer's own memory; 0 or less turns the watch off.
    void setLimit(qint64 bytes);
    qint64 limit() const { return m_limit; }
    // The limit from TARNEL_RENDERER_MEMORY_LIMIT_MB when it is set, else the default.
    static qint64 limitFromEnvironment();

    // One look at every renderer, as the timer takes it.
    void check();

private:
    std::function<QList<WebPage *>()> m_pages;
    QTimer m_timer;
    qint64 m_limit = defaultLimit;
};

} // namespace tarnel::browser
