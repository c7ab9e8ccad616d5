// Keeps a page off the network while its pane is offline.
#pragma once

#include "pane_mode.h"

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

private:
    std::shared_ptr<const PaneMode> m_mode;
};

} // namespace tarnel::browser
