/*
 * Settles the pages of a run, each from what the frame showed and what a second request for its
 * address answered, and totals the run. Control runs from begin through pageStarted and observed
 * to end; a page passes through settle, a probe and, where needed, a robots.txt look-up, and
 * leaves by emitSettled. Meanwhile its probing and held flags keep further readings and timers off
 * it. Network failures are held until something is reached, the network check finds nothing or the
 * run closes. Late callbacks compare the m_run they captured with the current one and drop out.
 */
#include "service/page_results.h"

#include "proof/indexable.h"
#include "service/network_check.h"
#include "service/page_probe.h"
#include "service/robots_txt_fetcher.h"
#include "service/service_log.h"

#include <QTimer>

#include <algorithm>

namespace tarnel::service {

namespace {

// Relies on the order of the values in proof::Outcome: a higher one counts as having shown more,
// so reordering them changes which reading observed keeps.
int rank(proof::Outcome outcome)
{
    return static_cast<int>(outcome);
}

constexpr std::string_view endedFirst = "the run ended first";

} // namespace

// The fetcher is built from *m_probe, so m_probe must stay declared before m_robotsTxt: members
// are initialised in the order of their declaration.
PageResults::PageResults(int probeTimeoutMs, QObject *parent)
    : QObject(parent)
    , m_probeTimeoutMs(probeTimeoutMs)
    , m_probe(new PageProbe(this))
    , m_robotsTxt(new RobotsTxtFetcher(*m_probe, this))
    , m_networkCheck(new NetworkCheck(this))
{
}

void PageResults::setClientHeaders(const ClientHeaders &headers)
{
    m_probe->setClientHeaders(headers);
}

// A run with no failure yet does not count as having reached nothing, hence the test for more than
// 0. One page reached, or one failure of another kind, makes the second part false.
bool PageResults::reachedNothing() const
{
    return m_networkDown || (!m_reached && m_onlyNetworkFailures && m_networkFailures > 0);
}

// The pointer is kept, not owned. A probe under way keeps the one it was made with, so the spacing
// must outlive those probes too; null means no waiting.
void PageResults::setHostSpacing(HostSpacing *spacing)
{
    m_probe->setHostSpacing(spacing);
}

PageResults::~PageResults() = default;

void PageResults::begin(const proof::DomainForms &domain, const QString &walkOrigin)
{
    // Closes the run before while its pages and counts are still there, so that its last signals
    // carry them; the resets below would lose them.
    finishNow();
    ++m_run;
    m_domain = domain;
    m_walkOrigin = walkOrigin;
    m_pages.clear();
    m_requested = 0;
    m_counts = {};
    m_running = true;
    m_reached = false;
    m_onlyNetworkFailures = true;
    m_networkFailures = 0;
    m_failedHosts.clear();
    m_checked = false;
    m_networkDown = false;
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
    // With pages 1 and 2 open, the start of page 3 sets a timer for both. A page can gather
    // several timers; settle ignores those that come once it is settled, probing or held.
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
    if (found == m_pages.end() || found->second.settled || found->second.probing
        || found->second.held)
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
            page.canonical = observation.observation.canonical;
        }
        // Set even when the verdict above was kept: a reading of rank 1 after one of rank 2 in the
        // same document leaves the verdict alone, yet its left flag still decides in settle
        // whether the page is in the frame.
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
    // The number of the page is not given, so the latest open one is taken: with 3 settled and 2
    // open, page 2. If that one is being probed or held, no earlier page is blamed instead.
    for (auto it = m_pages.rbegin(); it != m_pages.rend(); ++it) {
        Page &page = it->second;
        if (page.settled)
            continue;
        if (page.probing || page.held)
            return;
        page.verdict
            = {.outcome = proof::Outcome::unknown, .evidence = {.reason = std::string(tooLarge)}};
        conclude(page, Reach::other);
        return;
    }
}

// Safe to call repeatedly for a page. Without asking again, a page in the frame keeps its verdict
// and any other becomes unknown; otherwise the probe's callback carries on.
void PageResults::settle(int number, bool askAgain)
{
    const auto found = m_pages.find(number);
    if (found == m_pages.end() || found->second.settled || found->second.probing
        || found->second.held)
        return;
    Page &page = found->second;
    // A document read and still in the frame, or not.
    const bool inFrame = page.seen && !page.left;
    if (inFrame && !askAgain) {
        conclude(page, Reach::reached);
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
    // The address the frame ended at, if it showed one, else the one requested. The probe can call
    // back before probe() returns, when the host rules refuse the host, so probing is set first
    // and the page is not touched after the call.
    const QUrl address(
        QString::fromStdString(inFrame ? page.verdict.evidence.shownAddress : page.result.address));
    m_probe->probe(address, m_probeTimeoutMs,
        [this, run = m_run, number, shown = inFrame](const proof::ProbeResult &probe) {
            if (run != m_run)
                return;
            const auto again = m_pages.find(number);
            if (again == m_pages.end() || again->second.settled || again->second.held)
                return;
            Page &page = again->second;
            if (!shown) {
                page.verdict = proof::unobserved(probe, m_walkOrigin.toStdString());
                // An error status such as 404 counts as reached: the page failed, but the network
                // brought an answer.
                const bool answered
                    = probe.failure == proof::ProbeFailure::none && probe.status > 0;
                conclude(page,
                    answered                                     ? Reach::reached
                        : proof::isNetworkFailure(probe.failure) ? Reach::networkFailure
                                                                 : Reach::other);
                return;
            }
            // The frame had shown the page, so the network works whatever the probe met. This
            // settles the held pages first.
            noteReached();
            page.verdict = proof::withRobotsHeaders(
                proof::recheckedShown(page.verdict, probe), page.robots, probe);
            judgeIndexable(number, probe);
        });
}

// Adds whether the page can be indexed, then settles it. Rules from the page and from its
// X-Robots-Tag headers are judged together; without an answer or an origin, the judgement is made
// without robots.txt.
void PageResults::judgeIndexable(int number, const proof::ProbeResult &probe)
{
    Page &page = m_pages.at(number);
    if (page.verdict.outcome < proof::Outcome::shown) {
        emitSettled(page);
        return;
    }
    proof::IndexEvidence evidence{.answered = probe.failure == proof::ProbeFailure::none,
        .status = probe.status,
        .robots = page.robots,
        .address = page.verdict.evidence.shownAddress,
        .canonical = page.canonical};
    for (proof::RobotsRule &rule : proof::robotsRulesOfHeaders(probe.robotsTags))
        evidence.robots.push_back(std::move(rule));
    // Finds the page by number again, as it may run only after the robots.txt look-up has come
    // back.
    const auto judge = [this, number](const proof::IndexEvidence &evidence) {
        Page &page = m_pages.at(number);
        const proof::Indexability index = proof::indexabilityOf(evidence);
        proof::Evidence &out = page.verdict.evidence;
        out.indexable = index.verdict;
        out.indexReason = index.reason;
        out.status = evidence.status;
        out.canonical = index.canonical;
        out.robotsTxt = index.robotsTxt;
        emitSettled(page);
    };
    const std::string origin = proof::robotsOriginOf(evidence.address);
    if (!evidence.answered || origin.empty()) {
        judge(evidence);
        return;
    }
    page.probing = true;
    m_robotsTxt->lookUp(origin, m_probeTimeoutMs,
        [this, run = m_run, number, judge, evidence](const proof::RobotsTxtCopy &copy) mutable {
            const auto again = m_pages.find(number);
            if (run != m_run || again == m_pages.end() || again->second.settled)
                return;
            evidence.robotsTxt = copy;
            judge(evidence);
        });
}

// Records what the page says about the network, then settles it, unless it is a network failure
// whose cause is still open: that one is held, and settled by releaseHeld.
void PageResults::conclude(Page &page, Reach reach)
{
    page.probing = false;
    switch (reach) {
    case Reach::reached:
        noteReached();
        break;
    case Reach::other:
        m_onlyNetworkFailures = false;
        break;
    case Reach::networkFailure:
        ++m_networkFailures;
        if (m_reached)
            break;
        if (m_networkDown || m_closing) {
            page.verdict = proof::unreachedInRun(page.verdict);
            break;
        }
        // Set before the check is asked, which can answer at once when the rules refuse all its
        // hosts; releaseHeld then takes this page along.
        page.held = true;
        noteNetworkFailure(page);
        return;
    }
    emitSettled(page);
}

void PageResults::noteReached()
{
    m_reached = true;
    m_onlyNetworkFailures = false;
    releaseHeld(true);
}

// With theirOwn the pages keep the verdict of their own failure, since the network worked; without
// it the verdict is turned into one of a run that reached nothing.
void PageResults::releaseHeld(bool theirOwn)
{
    for (auto &[number, page] : m_pages) {
        if (!page.held)
            continue;
        page.held = false;
        if (!theirOwn)
            page.verdict = proof::unreachedInRun(page.verdict);
        emitSettled(page);
    }
}

// Collects one address for each host, so two failed pages of one host count once towards
// hostsBeforeCheck. After a failure of another kind no check is started, and held pages wait for a
// page reached or the close of the run.
void PageResults::noteNetworkFailure(const Page &page)
{
    if (m_checked || !m_onlyNetworkFailures)
        return;
    const QUrl address(QString::fromStdString(page.result.address));
    const bool known = std::any_of(m_failedHosts.begin(), m_failedHosts.end(),
        [&](const QUrl &failed) { return failed.host() == address.host(); });
    if (!known)
        m_failedHosts.append(address);
    if (m_failedHosts.size() < hostsBeforeCheck)
        return;
    m_checked = true;
    m_networkCheck->check(m_failedHosts, NetworkCheck::timeoutMs, [this, run = m_run](bool up) {
        qCDebug(serviceLog) << "network check:" << (up ? "reached a host" : "reached none");
        if (run != m_run || up || m_reached)
            return;
        // From here on conclude settles further network failures at once instead of holding them.
        // Had a host been reached, the held pages would simply go on waiting.
        m_networkDown = true;
        releaseHeld(false);
        Q_EMIT networkDown();
    });
}

void PageResults::emitSettled(Page &page)
{
    page.settled = true;
    page.probing = false;
    // Settled without asking again: whether it can be indexed is not known.
    if (page.verdict.outcome >= proof::Outcome::shown && page.verdict.evidence.indexable.empty()) {
        page.verdict.evidence.indexable = proof::indexableUnknown;
        page.verdict.evidence.indexReason = proof::becauseStatus;
    }
    page.result.outcome = page.verdict.outcome;
    page.result.evidence = page.verdict.evidence;
    // Counted before the signal, and the run finished after it, so that finished follows the last
    // pageSettled with complete counts.
    m_counts.add(page.result);
    Q_EMIT pageSettled(page.result);
    finishIfDone();
}

// Leaves a short while for readings still on their way. A second call does nothing, and finishNow
// overtakes the timer by raising m_run.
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
    // Set before the loop, as a probe may answer within settle: conclude must then hold nothing
    // back, and finishIfDone must see the run closing.
    m_closing = true;
    for (auto &[number, page] : m_pages)
        settle(number, askAgain);
    // No page reached now: those that failed at network level were none's fault.
    releaseHeld(m_reached);
    // Needed for a run with no pages, or with all settled earlier, where the loop settles nothing.
    // If the loop has already finished the run, m_closing is false and this does nothing.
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
    // Their callbacks are now ignored, so settle must be free to take these pages; otherwise they
    // would stay open and the run would not finish.
    for (auto &[number, page] : m_pages)
        page.probing = false;
    settleRest(false);
}

} // namespace tarnel::service
