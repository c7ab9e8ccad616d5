#include "service/page_results.h"

#include "service/page_probe.h"

#include <QTimer>

#include <algorithm>

namespace tarnel::service {

namespace {

int rank(proof::Outcome outcome)
{
    return static_cast<int>(outcome);
}

constexpr std::string_view endedFirst = "the run ended first";

} // namespace

PageResults::PageResults(int probeTimeoutMs, QObject *parent)
    : QObject(parent)
    , m_probeTimeoutMs(probeTimeoutMs)
    , m_probe(new PageProbe(this))
{
}

void PageResults::setHostSpacing(HostSpacing *spacing)
{
    m_probe->setHostSpacing(spacing);
}

PageResults::~PageResults() = default;

void PageResults::begin(const proof::DomainForms &domain, const QString &walkOrigin)
{
    finishNow();
    ++m_run;
    m_domain = domain;
    m_walkOrigin = walkOrigin;
    m_pages.clear();
    m_requested = 0;
    m_counts = {};
    m_running = true;
}

void PageResults::pageStarted(int number, const QUrl &address, const QString &queryTemplate)
{
    // A frame sent just as the run ended still went out, and still counts.
    if ((!m_running && !m_ending) || number <= 0 || m_pages.contains(number))
        return;
    m_requested = std::max(m_requested, number);
    Page &page = m_pages[number];
    page.result.page = number;
    page.result.address = address.toString(QUrl::FullyEncoded).toStdString();
    page.result.queryTemplate = queryTemplate.toStdString();
    for (auto &[earlier, before] : m_pages) {
        if (earlier >= number || before.settled)
            continue;
        QTimer::singleShot(settleAfterNextPageMs, this, [this, run = m_run, earlier = earlier] {
            if (run == m_run)
                settle(earlier, askAgainNow());
        });
    }
}

void PageResults::observed(const PageObservation &observation)
{
    const auto found = m_pages.find(observation.page);
    if (found == m_pages.end() || found->second.settled || found->second.probing)
        return;
    Page &page = found->second;
    // A run that ends leaves its documents: that is no reading of their own.
    // A reading that overtook a newer one on the way is older news.
    if (observation.seen && !(observation.left && !m_running)
        && observation.sequence > page.sequence) {
        page.sequence = observation.sequence;
        const proof::Verdict verdict = proof::classify(observation.observation, m_domain);
        // A new document in the frame (a redirect) replaces what was read
        // before; readings of the same one keep the most it showed.
        if (!page.seen || observation.document != page.document
            || rank(verdict.outcome) >= rank(page.verdict.outcome)) {
            page.verdict = verdict;
            page.robots = observation.observation.robots;
        }
        page.document = observation.document;
        page.seen = true;
        page.left = observation.left;
    }
    if (observation.last)
        settle(observation.page, askAgainNow());
}

void PageResults::pageTooLarge()
{
    if (!m_running && !m_ending)
        return;
    for (auto it = m_pages.rbegin(); it != m_pages.rend(); ++it) {
        Page &page = it->second;
        if (page.settled)
            continue;
        if (page.probing)
            return;
        page.verdict
            = {.outcome = proof::Outcome::unknown, .evidence = {.reason = std::string(tooLarge)}};
        emitSettled(page);
        return;
    }
}

void PageResults::settle(int number, bool askAgain)
{
    const auto found = m_pages.find(number);
    if (found == m_pages.end() || found->second.settled || found->second.probing)
        return;
    Page &page = found->second;
    // A document read and still in the frame, or not.
    const bool held = page.seen && !page.left;
    if (held && !askAgain) {
        emitSettled(page);
        return;
    }
    if (!askAgain) {
        page.verdict
            = {.outcome = proof::Outcome::unknown, .evidence = {.reason = std::string(endedFirst)}};
        emitSettled(page);
        return;
    }
    // A frame can read neither its status nor its headers, so the address is
    // asked again, once: a page shown without the domain may have been the
    // site's error page, and any page may have an X-Robots-Tag.
    page.probing = true;
    const QUrl address(
        QString::fromStdString(held ? page.verdict.evidence.shownAddress : page.result.address));
    m_probe->probe(address, m_probeTimeoutMs,
        [this, run = m_run, number, shown = held](const proof::ProbeResult &probe) {
            if (run != m_run)
                return;
            const auto again = m_pages.find(number);
            if (again == m_pages.end() || again->second.settled)
                return;
            Page &page = again->second;
            page.verdict = shown ? proof::withRobotsHeaders(
                               proof::recheckedShown(page.verdict, probe), page.robots, probe)
                                 : proof::unobserved(probe, m_walkOrigin.toStdString());
            emitSettled(page);
        });
}

void PageResults::emitSettled(Page &page)
{
    page.settled = true;
    page.probing = false;
    page.result.outcome = page.verdict.outcome;
    page.result.evidence = page.verdict.evidence;
    m_counts.add(page.result);
    Q_EMIT pageSettled(page.result);
    finishIfDone();
}

void PageResults::end(bool askAgain)
{
    if (!m_running)
        return;
    m_running = false;
    m_ending = true;
    m_askAgainAtEnd = askAgain;
    QTimer::singleShot(settleAfterEndMs, this, [this, run = m_run] {
        if (run == m_run && m_ending)
            settleRest(m_askAgainAtEnd);
    });
}

void PageResults::settleRest(bool askAgain)
{
    m_running = false;
    m_ending = false;
    m_closing = true;
    for (auto &[number, page] : m_pages)
        settle(number, askAgain);
    finishIfDone();
}

void PageResults::finishIfDone()
{
    if (!m_closing)
        return;
    for (const auto &[number, page] : m_pages) {
        if (!page.settled)
            return;
    }
    m_closing = false;
    Q_EMIT finished(m_counts);
}

void PageResults::finishNow()
{
    if (!m_running && !m_ending && !m_closing)
        return;
    ++m_run; // what is still on its way is for no run now
    for (auto &[number, page] : m_pages)
        page.probing = false;
    settleRest(false);
}

} // namespace tarnel::service
