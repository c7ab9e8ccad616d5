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

QString RunInProgress::templateOfPage(int page) const
{
    return page >= 1 && page <= m_walkTemplates.size() ? m_walkTemplates.at(page - 1) : QString();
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
