// Keeps a page off the network while its pane is offline, and keeps the
// built-in service's walk to what a visit needs.
#pragma once

#include "browser/pane_mode.h"
#include "browser/walk_pass.h"

#include <QUrl>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include <memory>

namespace tarnel::browser {

class RequestBlocker final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit RequestBlocker(std::shared_ptr<const PaneMode> mode, QObject *parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
    // The pane's: its own load of the walk page carries the run's pass.
    void setWalkPass(std::shared_ptr<const WalkPass> pass) { m_walkPass = std::move(pass); }

    // Schemes whose requests leave the machine (loopback counts as network too).
    static bool isNetworkScheme(const QString &scheme);
    // The built-in service's walk page: its batch page on 127.0.0.1.
    static bool isWalkPage(const QUrl &address);
    // A request made from inside one of the walk's query frames (not by the
    // walk page itself) that no visit needs: an image, a font, media or a
    // frame nested in the query page. `walkPage` is the request's first party.
    static bool isNeedlessInWalk(
        const QUrl &walkPage, const QUrl &initiator, QWebEngineUrlRequestInfo::ResourceType type);

Q_SIGNALS:
    // A frame of the page is sent to `address` by a document of `initiator`
    // (an origin). Qt 6 asks the interceptor on the GUI thread; a queued
    // connection would carry it across all the same.
    void frameRequested(const QUrl &address, const QUrl &initiator);

private:
    std::shared_ptr<const PaneMode> m_mode;
    std::shared_ptr<const WalkPass> m_walkPass;
};

} // namespace tarnel::browser
