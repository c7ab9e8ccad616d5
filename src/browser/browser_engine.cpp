#include "browser_engine.h"

#include "page_dialogs.h"
#include "popup_window.h"
#include "web_page.h"
#include "web_pane.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace tarnel::browser {

Engine::Engine(QObject *parent)
    : QObject(parent)
    ,
    // No storage name: off the record, so nothing is read from or written to disk.
    m_profile(new QWebEngineProfile(this))
{
    QWebEngineSettings *settings = m_profile->settings();
    // A local document must not reach other local files or remote sites.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // The pane sits in the window's Tab chain; a navigation must not take the
    // keyboard from the control the user is typing in.
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);

    connect(m_profile, &QWebEngineProfile::downloadRequested, this, &Engine::handleDownload);
}

Engine::~Engine()
{
    for (const QPointer<PopupWindow> &popup : std::as_const(m_popups))
        delete popup.data();
    m_popups.clear();
    // Pages must not outlive their profile.
    for (const QPointer<BrowserPane> &pane : std::as_const(m_panes)) {
        if (pane)
            pane->releasePage();
    }
    m_panes.clear();
    delete m_profile;
}

BrowserPane *Engine::createPane(QWidget *parent)
{
    auto *pane = new BrowserPane(*this, parent);
    m_panes.removeAll(nullptr);
    m_panes.append(pane);
    return pane;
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

QWebEnginePage *Engine::openPopup(const std::shared_ptr<PaneMode> &mode)
{
    auto *popup = new PopupWindow(*this, mode);
    m_popups.removeAll(nullptr);
    m_popups.append(popup);
    popup->show();
    Q_EMIT popupOpened(popup);
    return popup->webPage();
}

void Engine::handleDownload(QWebEngineDownloadRequest *download)
{
    // An unanswered request is cancelled when this returns, so ask right here.
    auto *page = qobject_cast<WebPage *>(download->page());
    if (!page || page->silent()) {
        download->cancel();
        return;
    }
    const QString suggested
        = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    const QString path = dialogs::askSavePath(page->dialogParent(), suggested);
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(path);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    download->accept();
}

} // namespace tarnel::browser
