/*
 * Answers a lookup from the copies in memory, then from the recall hook, and only then by a fetch.
 * Callers that ask for an origin while its fetch is under way join one waiting list, which take()
 * answers together once the copy is stored.
 */
#include "service/robots_txt_fetcher.h"

#include "service/page_probe.h"

#include <QUrl>

namespace tarnel::service {

RobotsTxtFetcher::RobotsTxtFetcher(PageProbe &probe, QObject *parent)
    : QObject(parent)
    , m_probe(probe)
    , m_clock(&QDateTime::currentDateTimeUtc)
{
}

void RobotsTxtFetcher::lookUp(const std::string &origin, int timeoutMs, Done done)
{
    const QString key = QString::fromStdString(origin);
    const qint64 now = m_clock().toMSecsSinceEpoch();
    // A copy dated after now, as when the clock was set back, counts as stale; otherwise it could
    // be kept far too long.
    const auto young = [now](const proof::RobotsTxtCopy &copy) {
        return copy.fetchedAtMs <= now && now - copy.fetchedAtMs < proof::robotsTxtKeptMsOf(copy);
    };
    if (const auto kept = m_copies.constFind(key); kept != m_copies.cend() && young(*kept)) {
        done(*kept);
        return;
    }
    if (m_memory.recall) {
        if (const std::optional<proof::RobotsTxtCopy> kept = m_memory.recall(origin);
            kept && young(*kept)) {
            m_copies.insert(key, *kept);
            done(*kept);
            return;
        }
    }
    QList<Done> &waiting = m_waiting[key];
    waiting.append(std::move(done));
    // Only the first waiter starts the fetch.
    if (waiting.size() > 1)
        return;
    m_probe.fetch(QUrl(key + QStringLiteral("/robots.txt")), timeoutMs,
        qsizetype(proof::robotsTxtLargest), proof::robotsTxtRedirects,
        [this, origin](const proof::ProbeResult &answer) { take(origin, answer); });
}

void RobotsTxtFetcher::take(const std::string &origin, const proof::ProbeResult &answer)
{
    const bool reached = answer.failure == proof::ProbeFailure::none && answer.status > 0;
    proof::RobotsTxtCopy copy{.origin = origin,
        .fetchedAtMs = m_clock().toMSecsSinceEpoch(),
        .access = proof::robotsAccessOf(reached, answer.status, answer.tooManyRedirects),
        .status = reached ? answer.status : 0};
    // Other kinds of access are decided by the answer alone, so their body is dropped.
    if (copy.access == proof::RobotsAccess::rules)
        copy.body = answer.body;
    const QString key = QString::fromStdString(origin);
    m_copies.insert(key, copy);
    if (m_memory.keep)
        m_memory.keep(copy);
    // The list leaves the hash before the callbacks run, so one that calls lookUp() again cannot
    // alter the list being walked.
    const QList<Done> waiting = m_waiting.take(key);
    for (const Done &done : waiting)
        done(copy);
}

} // namespace tarnel::service
