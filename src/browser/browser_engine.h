// The program's web engine: one off-the-record profile, the panes made
// from it and the pop-up windows their pages open.
//
// Create it after the QApplication (and after prepareProcess()) and destroy
// it before; destroy the windows holding panes before it. On destruction it
// closes the pop-ups and releases every page before the profile.
#pragma once

#include "ui/browser_pane.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;

namespace tarnel::service {
struct WalkSettings;
}

namespace tarnel::browser {

class WebPane;
class PaneWalk;
class MemoryWatcher;
struct WatchedRenderer;
class PopupWindow;
class WebPage;
struct PaneMode;

class Engine final : public QObject {
    Q_OBJECT
public:
    explicit Engine(QObject *parent = nullptr);
    ~Engine() override;

    // A new pane, a child of `parent` (owned by it).
    WebPane *createPane(QWidget *parent);
    // createPane() as the window's factory; valid while this engine lives.
    ui::BrowserPaneFactory paneFactory();

    QWebEngineProfile *profile() const { return m_profile; }
    // The pop-up windows open now, oldest first.
    QList<QWidget *> popups() const;
    // Pop-ups open at most at a time; pages asking for more get none.
    static constexpr int maxPopups = 3;

    // The memory a page's renderer may hold of its own before it is ended
    // (1 GiB, or TARNEL_RENDERER_MEMORY_LIMIT_MB); 0 turns the watch off.
    void setRendererMemoryLimit(qint64 bytes);
    qint64 rendererMemoryLimit() const;

    // The built-in run starting now, for every pane's walk (pane_walk.h);
    // empty settings: none.
    void setRunWalk(const service::WalkSettings &settings);
    // The same for one pane's walk alone, when panes walk side by side.
    void setPaneWalk(WebPane &pane, const service::WalkSettings &settings);
    // Who tells every pane's walk which of its pages goes next.
    void setWalkAsker(std::function<QJsonObject(const QJsonObject &)> asker);

    // The network reaches nothing: every pane reports it as its page's load
    // failure (ui::LoadFailure::offline), which ends a run in progress.
    void reportNetworkDown();

Q_SIGNALS:
    void popupOpened(QWidget *popup);
    // A pane's page sends one of its frames to `address`; `initiator` is the
    // origin of the document that did. Pop-ups are not panes.
    void frameRequested(const QUrl &address, const QUrl &initiator);
    // A renderer of frames only (a query page of another site in a pane's
    // frame) was ended for holding more memory than the limit; the pages
    // themselves keep their renderers.
    void frameRendererEnded();
    // A pane's walk script handed over a message, over the pane's own channel.
    void walkMessage(const QJsonObject &message);

private:
    // A shown pop-up window sharing `mode`, placed beside `anchor`; returns
    // its page, or nullptr while as many pop-ups as allowed are open.
    QWebEnginePage *openPopup(const std::shared_ptr<PaneMode> &mode, QWidget *anchor);
    // openPopup() for the pages this engine makes; nothing once it has gone.
    std::function<QWebEnginePage *(const std::shared_ptr<PaneMode> &, QWidget *)> popupOpener();
    void handleDownload(QWebEngineDownloadRequest *download);
    QList<WebPage *> pages() const;
    QList<WatchedRenderer> renderers();
    // Polls the memory of `page`'s renderers from now on.
    void watchRenderer(WebPage *page);
    // Looks for new frame renderers a little after a frame was requested:
    // the engine names none.
    void watchFrameRenderers();

    QWebEngineProfile *m_profile;
    QList<QPointer<WebPane>> m_panes;
    QList<QPointer<PaneWalk>> m_walks;
    QList<QPointer<PopupWindow>> m_popups;
    MemoryWatcher *m_memoryWatcher;
    std::shared_ptr<std::function<QJsonObject(const QJsonObject &)>> m_walkAsker
        = std::make_shared<std::function<QJsonObject(const QJsonObject &)>>();
};

} // namespace tarnel::browser
