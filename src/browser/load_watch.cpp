#include "browser/load_watch.h"

#include "browser/load_failures.h"
#include "browser/renderer_probe.h"
#include "service/origin.h"

#include <QWebEngineLoadingInfo>

#include <algorithm>

namespace tarnel::browser {

namespace {

// How long a renderer has to show it is alive, once the wait has run out.
constexpr std::chrono::milliseconds longestProbe{2000};

} // namespace

LoadWatch::LoadWatch(QWebEnginePage &page, Report report)
    : QObject(&page)
    , m_page(page)
    , m_report(std::move(report))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(defaultTimeout);
    connect(&m_timer, &QTimer::timeout, this, &LoadWatch::timedOut);
    connect(&page, &QWebEnginePage::loadingChanged, this, &LoadWatch::loadingChanged);
    connect(&page, &QWebEnginePage::urlChanged, this, &LoadWatch::urlChanged);
}

void LoadWatch::watch(const QUrl &url)
{
    ++m_writes;
    m_writtenOver = m_addresses;
    forget();
    if (url.isEmpty() || !url.isValid() || url.scheme() == QLatin1String("about"))
        return;
    m_watching = true;
    m_addresses = {service::addressSpelling(url)};
    // The engine tells of no commit that leaves the address as it is.
    m_committed = service::addressSpelling(m_page.url()) == m_addresses.first();
    m_timer.start();
}

void LoadWatch::forget()
{
    m_watching = false;
    m_committed = false;
    m_addresses.clear();
    m_timer.stop();
}

void LoadWatch::setTimeout(std::chrono::milliseconds timeout)
{
    m_timer.setInterval(timeout);
}

bool LoadWatch::isWatched(const QUrl &url) const
{
    return m_addresses.contains(service::addressSpelling(url));
}

void LoadWatch::urlChanged(const QUrl &url)
{
    if (!m_watching)
        return;
    // A load written over may still commit its page, its error page most of all.
    const QByteArray spelled = service::addressSpelling(url);
    if (spelled != m_addresses.first() && m_writtenOver.contains(spelled))
        return;
    // The main frame committed a document: the server did send a page (or
    // the engine its error page), and a redirect's target is ours too.
    m_committed = true;
    m_timer.stop();
    if (!m_addresses.contains(spelled))
        m_addresses.append(spelled);
}

void LoadWatch::loadingChanged(const QWebEngineLoadingInfo &info)
{
    if (!m_watching || info.status() == QWebEngineLoadingInfo::LoadStartedStatus
        || info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
        return;
    // Before a commit of ours, the word is on a load written over, even
    // where the engine names the new address.
    if (!m_committed || !isWatched(info.url()))
        return;
    const LoadOutcome outcome = loadOutcome(info.status(), info.errorDomain(), info.errorCode());
    if (outcome.failure == ui::LoadFailure::none
        && info.status() != QWebEngineLoadingInfo::LoadSucceededStatus)
        return;
    forget();
    if (outcome.failure != ui::LoadFailure::none)
        report(outcome.failure, outcome.status);
}

void LoadWatch::rendererEnded(bool normal)
{
    if (normal)
        return;
    const ui::LoadFailure failure = m_rendererEndAs.value_or(ui::LoadFailure::crashed);
    m_rendererEndAs.reset();
    forget();
    if (failure != ui::LoadFailure::none)
        report(failure, 0);
}

void LoadWatch::timedOut()
{
    if (!m_watching)
        return;
    // A server that answered in time still shows nothing when the renderer
    // cannot take its page: ask the renderer before blaming the server.
    const auto wait = std::chrono::milliseconds(m_timer.interval());
    probeRenderer(m_page, std::min(wait, longestProbe), this,
        [this, writes = m_writes, wait](bool responded) {
            // Another address, or a page after all, since the wait ran out.
            if (writes != m_writes || !m_watching || m_committed)
                return;
            forget();
            m_page.triggerAction(QWebEnginePage::Stop);
            if (responded)
                report(ui::LoadFailure::timedOut, int(wait.count()));
            else
                report(ui::LoadFailure::unresponsive, 0);
        });
}

void LoadWatch::report(ui::LoadFailure failure, int status)
{
    QMetaObject::invokeMethod(
        this,
        [this, failure, status, writes = m_writes] {
            if (writes == m_writes && m_report)
                m_report(failure, status);
        },
        Qt::QueuedConnection);
}

} // namespace tarnel::browser
