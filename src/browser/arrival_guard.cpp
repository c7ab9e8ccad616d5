#include "browser/arrival_guard.h"

#include "browser/browser_log.h"
#include "service/origin.h"

#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEnginePage>

namespace tarnel::browser {

ArrivalGuard::ArrivalGuard(QWebEnginePage &page)
    : QObject(&page)
    , m_page(page)
{
    connect(&page, &QWebEnginePage::navigationRequested, this, &ArrivalGuard::navigationRequested);
    connect(&page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        qCDebug(browserLog) << "address now:" << url;
        checkArrival();
    });
    // Any of these may come with the commit.
    connect(&page, &QWebEnginePage::titleChanged, this, &ArrivalGuard::checkArrival);
    connect(&page, &QWebEnginePage::loadProgress, this, &ArrivalGuard::checkArrival);
    connect(&page, &QWebEnginePage::loadingChanged, this, &ArrivalGuard::loadingChanged);
}

QUrl ArrivalGuard::committedAddress() const
{
    // The address shown changes as soon as the program asks for one; the
    // history's current entry only once a document of it is in place.
    return m_page.history()->currentItem().url();
}

void ArrivalGuard::expect(const QUrl &target)
{
    m_arriving = true;
    m_target = target;
    m_reloads = 0;
    m_addresses = {service::addressSpelling(target)};
    m_committedBefore = committedAddress();
}

void ArrivalGuard::navigationRequested(QWebEngineNavigationRequest &request)
{
    qCDebug(browserLog) << "navigation asked:" << request.url() << request.navigationType()
                        << "main frame" << request.isMainFrame();
    if (!m_arriving || !request.isMainFrame())
        return;
    switch (request.navigationType()) {
    case QWebEngineNavigationRequest::TypedNavigation:
        return; // the program's own load
    case QWebEngineNavigationRequest::RedirectNavigation:
        // Where the server sends the address: that is the address too.
        m_addresses.append(service::addressSpelling(request.url()));
        return;
    default:
        break;
    }
    qCDebug(browserLog) << "navigation of the page being left refused:" << request.url();
    request.reject();
    // Asked for at all, it may already have cancelled the program's navigation.
    if (++m_reloads > reloadsBeforeGivingUp) {
        if (m_reloads == reloadsBeforeGivingUp + 1)
            Q_EMIT pageKeepsLeaving();
        return;
    }
    // Not from within the engine's own call.
    QTimer::singleShot(0, this, [this, target = m_target] {
        if (m_arriving && target == m_target)
            m_page.load(target);
    });
}

void ArrivalGuard::checkArrival()
{
    if (m_arriving && m_addresses.contains(service::addressSpelling(committedAddress())))
        m_arriving = false;
}

void ArrivalGuard::loadingChanged(const QWebEngineLoadingInfo &info)
{
    checkArrival();
    // However the engine spells what it reached: once a load has ended on
    // another document than the one being left, the page is not held back.
    if (m_arriving && info.status() != QWebEngineLoadingInfo::LoadStartedStatus
        && committedAddress() != m_committedBefore)
        m_arriving = false;
}

} // namespace tarnel::browser
