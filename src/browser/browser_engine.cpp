#include "browser/browser_engine.h"

#include "browser/browser_log.h"
#include "browser/memory_watcher.h"
#include "browser/pane_walk.h"
#include "browser/popup_window.h"
#include "browser/web_page.h"
#include "browser/web_pane.h"

#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <algorithm>

namespace tarnel::browser {

Engine::Engine(QObject *parent)
    : QObject(parent)
    ,
    // No storage name: off the record, so nothing is read from or written to disk.
    m_profile(new QWebEngineProfile(this))
{
    // Off the record, the HTTP cache lives in the browser process's memory,
    // and a walk fetches each query page once a run: it would hold tens of
    // megabytes for nothing.
    m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
    QWebEngineSettings *settings = m_profile->settings();
    // A local document must not reach other local files or remote sites.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // The pane sits in the window's Tab chain; a navigation must not take the
    // keyboard from the control the user is typing in.
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    // The service sees only the requests its page makes: no page icons.
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);

    connect(m_profile, &QWebEngineProfile::downloadRequested, this, &Engine::handleDownload);
    m_memoryWatcher = new MemoryWatcher([this] { return renderers(); }, this);
}

Engine::~Engine()
{
    for (const QPointer<PopupWindow> &popup : std::as_const(m_popups))
        delete popup.data();
    m_popups.clear();
    // Pages must not outlive their profile.
    for (const QPointer<WebPane> &pane : std::as_const(m_panes)) {
        if (pane)
            pane->releasePage();
    }
    m_panes.clear();
    delete m_profile;
}

WebPane *Engine::createPane(QWidget *parent)
{
    auto *pane = new WebPane(*m_profile, popupOpener(), parent);
    connect(pane->webPage(), &WebPage::frameRequested, this, &Engine::frameRequested);
    connect(pane->webPage(), &WebPage::frameRequested, this, &Engine::watchFrameRenderers);
    watchRenderer(pane->webPage());
    m_panes.removeAll(nullptr);
    m_panes.append(pane);
    // Panes walk the built-in service's pages; pop-ups never do.
    auto *walk = new PaneWalk(*pane->webPage(), m_walkAsker);
    connect(walk, &PaneWalk::message, this, &Engine::walkMessage);
    m_walks.removeAll(nullptr);
    m_walks.append(walk);
    return pane;
}

void Engine::setRunWalk(const service::WalkSettings &settings)
{
    for (const QPointer<PaneWalk> &walk : std::as_const(m_walks)) {
        if (walk)
            walk->setRun(settings);
    }
}

void Engine::reportNetworkDown()
{
    for (const QPointer<WebPane> &pane : std::as_const(m_panes)) {
        if (pane)
            pane->reportLoadFailure(ui::LoadFailure::offline);
    }
}

void Engine::setPaneWalk(WebPane &pane, const service::WalkSettings &settings)
{
    for (const QPointer<PaneWalk> &walk : std::as_const(m_walks)) {
        if (walk && walk->parent() == pane.webPage())
            walk->setRun(settings);
    }
}

void Engine::setWalkAsker(std::function<QJsonObject(const QJsonObject &)> asker)
{
    *m_walkAsker = std::move(asker);
}

std::function<QWebEnginePage *(const std::shared_ptr<PaneMode> &, QWidget *)> Engine::popupOpener()
{
    return [engine = QPointer<Engine>(this)](
               const std::shared_ptr<PaneMode> &mode, QWidget *anchor) -> QWebEnginePage * {
        return engine ? engine->openPopup(mode, anchor) : nullptr;
    };
}

ui::BrowserPaneFactory Engine::paneFactory()
{
    return [engine = QPointer<Engine>(this)](QWidget *parent) -> ui::BrowserPane * {
        return engine ? engine->createPane(parent) : nullptr;
    };
}

QList<QWidget *> Engine::popups() const
{
    QList<QWidget *> open;
    for (const QPointer<PopupWindow> &popup : m_popups) {
        if (popup)
            open.append(popup);
    }
    return open;
}

void Engine::setRendererMemoryLimit(qint64 bytes)
{
    m_memoryWatcher->setLimit(bytes);
}

qint64 Engine::rendererMemoryLimit() const
{
    return m_memoryWatcher->limit();
}

QList<WebPage *> Engine::pages() const
{
    QList<WebPage *> pages;
    for (const QPointer<WebPane> &pane : m_panes) {
        if (pane && pane->webPage())
            pages.append(pane->webPage());
    }
    for (const QPointer<PopupWindow> &popup : m_popups) {
        if (popup && popup->webPage())
            pages.append(popup->webPage());
    }
    return pages;
}

QList<WatchedRenderer> Engine::renderers()
{
    QList<WatchedRenderer> renderers;
    for (WebPage *page : pages()) {
        if (const auto process = page->rendererProcess()) {
            renderers.append({*process, [page = QPointer<WebPage>(page)] {
                                  if (page)
                                      page->expectRendererEnd(WebPage::RendererEnd::outOfMemory);
                              }});
        }
    }
    // Every other renderer of this program holds frames of other sites only.
    for (const renderer::Process &process : renderer::programRenderers()) {
        const bool named = std::any_of(renderers.cbegin(), renderers.cend(),
            [&](const WatchedRenderer &watched) { return watched.process.pid == process.pid; });
        if (named)
            continue;
        renderers.append({process, [engine = QPointer<Engine>(this)] {
                              if (engine)
                                  Q_EMIT engine->frameRendererEnded();
                          }});
    }
    return renderers;
}

void Engine::watchFrameRenderers()
{
    // A frame's renderer starts once its site is known, about when the
    // answer comes; a slow server's later.
    for (const int ms : {200, 1000, 3000})
        QTimer::singleShot(ms, m_memoryWatcher, &MemoryWatcher::refresh);
}

void Engine::watchRenderer(WebPage *page)
{
    // A page takes a renderer as a load starts or commits, and a fresh one
    // after its renderer ended; the engine names none by a signal of its own.
    connect(page, &QWebEnginePage::loadStarted, m_memoryWatcher, &MemoryWatcher::refresh);
    connect(page, &QWebEnginePage::urlChanged, m_memoryWatcher, &MemoryWatcher::refresh);
    connect(page, &QWebEnginePage::loadFinished, m_memoryWatcher, &MemoryWatcher::refresh);
    m_memoryWatcher->refresh();
}

QWebEnginePage *Engine::openPopup(const std::shared_ptr<PaneMode> &mode, QWidget *anchor)
{
    m_popups.removeAll(nullptr);
    if (m_popups.size() >= maxPopups) {
        qCDebug(browserLog) << "pop-up refused:" << maxPopups << "are open";
        return nullptr;
    }
    auto *popup = new PopupWindow(*m_profile, popupOpener(), mode, anchor);
    popup->placeBesideAnchor(int(m_popups.size()));
    m_popups.append(popup);
    watchRenderer(popup->webPage());
    popup->show();
    Q_EMIT popupOpened(popup);
    return popup->webPage();
}

void Engine::handleDownload(QWebEngineDownloadRequest *download)
{
    auto *page = qobject_cast<WebPage *>(download->page());
    if (!page) {
        download->cancel();
        return;
    }
    page->answerDownload(download);
}

} // namespace tarnel::browser
