// Keeps a page off the network while its pane is offline.
#pragma once

#include "browser/pane_mode.h"

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include <memory>

namespace tarnel::browser {

class RequestBlocker final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit RequestBlocker(std::shared_ptr<const PaneMode> mode, QObject *parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // Schemes whose requests leave the machine (loopback counts as network too).
    static bool isNetworkScheme(const QString &scheme);

Q_SIGNALS:
    // A frame of the page is sent to `address` by a document of `initiator`
    // (an origin). Qt 6 asks the interceptor on the GUI thread; a queued
    // connection would carry it across all the same.
    void frameRequested(const QUrl &address, const QUrl &initiator);

private:
    std::shared_ptr<const PaneMode> m_mode;
};

} // namespace tarnel::browser
