#include "services/run_in_progress.h"

namespace tarnel::services {

RunInProgress::RunInProgress(ui::RunDomain domain, std::optional<DomainLock> lock,
    const QUrl &serviceOrigin, int probeTimeoutMs, QObject *parent)
    : QObject(parent)
    , m_domain(std::move(domain))
    , m_readable(QString::fromStdString(m_domain.readable()))
    , m_ascii(QString::fromStdString(m_domain.ascii()))
    , m_lock(std::move(lock))
    , m_serviceOrigin(serviceOrigin)
    , m_results(probeTimeoutMs)
{
}

proof::DomainForms RunInProgress::site() const
{
    return {.unicode = m_domain.siteUnicode(), .ascii = m_domain.siteAscii()};
}

void RunInProgress::end(ui::RunOutcome outcome, const QString &reason)
{
    m_running = false;
    m_lock.reset();
    m_outcome = outcome;
    m_reason = reason;
    m_endTime = QDateTime::currentDateTimeUtc();
}

void RunInProgress::setWalk(const QString &domain, const service::ChosenWalk &walk)
{
    m_walkDomain = domain;
    m_walk = walk;
}

void RunInProgress::reorderWalk(const service::ChosenWalk &walk)
{
    if (m_walk)
        m_walk = walk;
}

std::optional<std::pair<QString, service::ListCursor>> RunInProgress::cursorAfter(
    int requested) const
{
    if (!m_walk)
        return std::nullopt;
    const QList<service::ListCursor> &stops = m_walk->stopsBefore;
    const bool early = requested >= 0 && requested < stops.size();
    return std::pair{m_walkDomain, early ? stops.at(requested) : m_walk->cursor};
}

void RunInProgress::tallyReason(const proof::PageResult &result)
{
    m_reasons.add(result);
    if (result.outcome == proof::Outcome::linked)
        m_linkedAddresses.append(QString::fromStdString(result.address));
}

QString RunInProgress::templateOfPage(int page) const
{
    return m_walk && page >= 1 && page <= m_walk->pages.size() ? m_walk->pages.at(page - 1)
                                                               : QString();
}

proof::PageResult RunInProgress::remoteFrame(const QUrl &address)
{
    proof::PageResult result{.page = ++m_frames,
        .address = address.toString(QUrl::FullyEncoded).toStdString(),
        .outcome = proof::Outcome::unknown,
        .evidence = {.reason = "remote service"}};
    m_remoteCounts.add(result);
    return result;
}

} // namespace tarnel::services
