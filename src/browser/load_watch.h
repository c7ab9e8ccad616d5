// Watches the navigation a pane's address write starts, until that page has
// loaded, and the page's renderer for as long as it runs; tells the pane what
// ended either. A wait that runs out is the server's fault only where the
// renderer still answers; else the page did not respond. Later navigations of a loaded page, its
// frames and results of a navigation written over are not its business.
#pragma once

#include "contract/contract.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QWebEnginePage>

#include <chrono>
#include <functional>
#include <optional>

class QWebEngineLoadingInfo;

namespace tarnel::browser {

class LoadWatch final : public QObject {
    Q_OBJECT
public:
    using Report = std::function<void(ui::LoadFailure failure, int status)>;
    // How long a server may keep the page it accepted a request for.
    static constexpr std::chrono::milliseconds defaultTimeout{30000};

    // A child of `page`; `report` is called from the event loop, never from
    // within the engine's own notification.
    explicit LoadWatch(QWebEnginePage &page, Report report);

    // Call before loading `url` for an address write. about:blank and an
    // empty address have nothing to fail.
    void watch(const QUrl &url);
    // The navigation's failure is told otherwise; stop watching it.
    void forget();

    void setTimeout(std::chrono::milliseconds timeout);
    // The next end of the renderer other than a normal exit is reported as
    // `reportAs` instead of `crashed`; none reports nothing.
    void expectRendererEnd(ui::LoadFailure reportAs) { m_rendererEndAs = reportAs; }
    // The page's renderer ended; an orderly exit is no failure.
    void rendererEnded(bool normal);

private:
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void urlChanged(const QUrl &url);
    void timedOut();
    bool isWatched(const QUrl &url) const;
    // Queued; dropped when another address is written first.
    void report(ui::LoadFailure failure, int status);

    QWebEnginePage &m_page;
    Report m_report;
    QTimer m_timer;
    bool m_watching = false;
    bool m_committed = false; // a document of this navigation has been committed
    quint64 m_writes = 0;
    // The written address and where the navigation went since, spelled alike.
    QList<QByteArray> m_addresses;
    QList<QByteArray> m_writtenOver; // the same for the write before
    std::optional<ui::LoadFailure> m_rendererEndAs;
};

} // namespace tarnel::browser
