#include "cli/domain_runner.h"

#include "browser/web_pane.h"
#include "cli/headless_window.h"
#include "cli/run_progress.h"
#include "contract/batch_query.h"
#include "contract/names.h"
#include "services/program_services.h"
#include "text/gbk.h"

#include <algorithm>

namespace tarnel::cli {

namespace {

using namespace Qt::StringLiterals;
using namespace ui::names;
using ui::Property;

// How long the maker's page may take after a completed run before the next
// domain's run takes the pane, and how long a run's last results may take.
constexpr int makersPageMs = 10000;
constexpr int resultsMs = 30000;

// A speed the run controller would not take is the command line's own fault.
bool isUsageError(std::optional<ui::StartRefusal> refusal)
{
    return refusal == ui::StartRefusal::emptySpeed || refusal == ui::StartRefusal::wrongSpeed;
}

} // namespace

DomainRunner::DomainRunner(
    RunOptions options, services::ProgramServices &services, RunProgress &progress, QObject *parent)
    : QObject(parent)
    , m_ownOptions(std::move(options))
    , m_ownQueue(std::in_place, *m_ownOptions)
    , m_queue(*m_ownQueue)
    , m_options(*m_ownOptions)
    , m_services(services)
    , m_progress(progress)
{
    setUp();
}

DomainRunner::DomainRunner(DomainQueue &queue, int lane, services::ProgramServices &services,
    RunProgress &progress, QObject *parent)
    : QObject(parent)
    , m_queue(queue)
    , m_options(queue.options)
    , m_lane(lane)
    , m_services(services)
    , m_progress(progress)
{
    setUp();
}

void DomainRunner::setUp()
{
    m_settleTimer.setSingleShot(true);
    connect(&m_settleTimer, &QTimer::timeout, this, &DomainRunner::settle);
    connect(
        &m_services, &services::ProgramServices::pageResult, this, &DomainRunner::notePageResult);
    connect(&m_services, &services::ProgramServices::runEnded, this, &DomainRunner::noteRunEnded);
    connect(
        &m_services, &services::ProgramServices::runProgress, this, &DomainRunner::followProgress);
    connect(
        &m_services, &services::ProgramServices::startRefused, this, &DomainRunner::followRefusal);
}

void DomainRunner::followRefusal(ui::StartRefusal refusal, int lane)
{
    if (lane == m_lane && m_phase == Phase::starting)
        m_refusal = refusal;
}

void DomainRunner::followProgress(const services::RunProgress &progress, int lane)
{
    if (lane == m_lane && m_phase == Phase::running
        && progress.page != m_progress.current().counted)
        m_progress.counted(progress.page);
}

void DomainRunner::noteRunEnded(const QString &, ui::RunOutcome, const QString &,
    const proof::RunCounts &counts, int, const proof::MainReason &, int lane)
{
    if (lane != m_lane)
        return;
    // It can come at once, from within the run's end on the way to the services.
    m_runSettled = true;
    m_runCounts = counts; // the record's summary and the history's run count these
    if (m_phase != Phase::settling)
        return;
    m_waitingForResults = false;
    // The maker's page keeps no more than its own time.
    if (m_waitingForPage && m_settleTimer.remainingTime() > makersPageMs)
        m_settleTimer.start(makersPageMs);
    settleIfDone();
}

void DomainRunner::notePageResult(const proof::PageResult &result, int lane)
{
    if (lane != m_lane)
        return;
    // Some come after the run's end, while it settles.
    if (m_phase != Phase::running && m_phase != Phase::settling)
        return;
    // From the first result on, the plain lines follow the results rather than the count.
    m_progress.setLinePerResult(true);
    m_progress.pageResult(result);
    if (m_options.json)
        m_pages.push_back(result);
}

DomainRunner::~DomainRunner() = default;

void DomainRunner::attach(HeadlessWindow &window, browser::WebPane &pane, int millisecondsPerSecond)
{
    m_window = &window;
    m_pane = &pane;
    m_millisecondsPerSecond = millisecondsPerSecond;
    window.onWrite([this](std::string_view control, Property property, const ui::Value &value) {
        notePeriod(control, property, value);
    });
    window.onMessage([this](const ui::Text &message) {
        if (m_phase == Phase::starting)
            m_messages.append(text::fromGbk(message));
    });
}

void DomainRunner::start()
{
    runNext();
}

void DomainRunner::runNext()
{
    if (m_phase == Phase::done)
        return;
    if (m_stopCode || m_queue.stopCode) {
        finish(m_stopCode.value_or(*m_queue.stopCode));
        return;
    }
    if (m_queue.usageError) {
        finish(exitCodeUsage);
        return;
    }
    const std::optional<QString> domain = m_options.domains.next(m_queue.position);
    if (!domain) {
        finish(m_queue.results.allCompleted() ? 0 : 1);
        return;
    }
    m_place = m_queue.handedOut++;
    startDomain(*domain);
}

void DomainRunner::startDomain(const QString &domain)
{
    m_domain = domain;
    m_claimRefusal.clear();

    // As a user would: both boxes, then 开始 (or 完成, after a completed run).
    m_window->write(domainBox, Property::content, text::toGbk(domain));
    m_window->write(speedBox, Property::content, text::toGbk(m_options.speed));
    m_messages.clear();
    m_refusal.reset();
    m_phase = Phase::starting;
    m_window->raise(runButton, ui::clickKey);
    if (m_phase != Phase::starting)
        return; // it runs, or it ended already
    // The run controller refused it and said why.
    if (isUsageError(m_refusal)) {
        m_progress.say(u"tarnel run: %1"_s.arg(m_messages.join(u' ')));
        m_phase = Phase::idle;
        m_queue.usageError = true;
        finish(exitCodeUsage);
        return;
    }
    endDomain(
        DomainEnd::refused, m_claimRefusal.isEmpty() ? m_messages.join(u' ') : m_claimRefusal);
}

bool DomainRunner::claimDomain(const ui::RunDomain &domain)
{
    const services::DomainClaim claim = m_services.claim(domain, m_lane);
    switch (claim.state) {
    case services::DomainLock::State::held:
        return true;
    case services::DomainLock::State::busy:
        m_claimRefusal = u"another run of this domain is in progress%1"_s.arg(
            claim.holder > 0 ? u" (process %1)"_s.arg(claim.holder) : QString());
        return false;
    case services::DomainLock::State::unavailable:
        // Unlocked, a second process could run it at the same time.
        m_claimRefusal
            = u"cannot lock it: no folder for locks can be written (%1)"_s.arg(claim.path);
        return false;
    }
    return false;
}

ui::BatchService DomainRunner::batchQueryService()
{
    return m_services.batchQueryService();
}

ui::DomainCheck DomainRunner::checkDomain(const ui::Text &typed)
{
    return m_services.checkDomain(typed);
}

void DomainRunner::noteStartRefused(ui::StartRefusal refusal)
{
    m_services.noteStartRefused(refusal, m_lane);
}

void DomainRunner::notePageShown(std::int32_t page, std::int32_t count)
{
    m_services.notePageShown(page, count, m_lane);
}

void DomainRunner::recordRunStart(const ui::RunDomain &domain, const ui::Text &queryAddress)
{
    m_runSettled = false;
    m_runCounts.reset();
    m_pages.clear();
    m_services.recordRunStart(domain, queryAddress, m_lane);
    m_phase = Phase::running;
    const qint64 pageMs = qint64(m_periodMs) * m_millisecondsPerSecond / 1000;
    m_progress.started(m_domain, pageMs * (batch_query::pageCount - 1));
}

bool DomainRunner::reachedNothing()
{
    return m_services.reachedNothing(m_lane);
}

void DomainRunner::recordRunEnd(ui::RunOutcome outcome, const ui::Text &reason)
{
    m_services.recordRunEnd(outcome, reason, m_lane);
    if (m_phase != Phase::running)
        return;
    // Any other end is a failure here: a command-line run has no window to close.
    if (outcome == ui::RunOutcome::completed)
        endDomain(DomainEnd::completed, {});
    else if (outcome == ui::RunOutcome::cancelled)
        endDomain(DomainEnd::cancelled, {});
    else
        endDomain(DomainEnd::failed, text::fromGbk(reason));
}

void DomainRunner::endDomain(DomainEnd end, const QString &reason)
{
    const bool ran = m_phase == Phase::running;
    m_ending = {.end = end, .reason = reason};
    m_ending.progress.domain = m_domain;
    m_endingRan = ran;
    if (ran) {
        m_ending.progress = m_progress.current();
        m_ending.seconds = m_progress.secondsSinceStart();
    }
    m_phase = Phase::settling;
    // After a completed run the ticker sent the pane to the maker's page: it
    // gets its time to load, as after a run in the window, before the next
    // run takes the pane.
    m_waitingForPage = end == DomainEnd::completed && !m_stopCode;
    if (m_waitingForPage) {
        m_pageConnection = connect(m_pane, &QWebEngineView::loadFinished, this, [this] {
            m_waitingForPage = false;
            settleIfDone();
        });
    }
    // The services tell when the run's last page has its result, and the
    // record and the history have its end; the next run waits for that.
    m_waitingForResults = ran && !m_runSettled;
    m_settleTimer.start(m_waitingForResults ? resultsMs : makersPageMs);
    // Out of the handler that ended it before anything else runs.
    QTimer::singleShot(0, this, &DomainRunner::settleIfDone);
}

void DomainRunner::settleIfDone()
{
    if (m_phase == Phase::settling && !m_waitingForPage && !m_waitingForResults)
        settle();
}

void DomainRunner::settle()
{
    if (m_phase != Phase::settling)
        return;
    QObject::disconnect(m_pageConnection);
    m_settleTimer.stop();
    if (m_endingRan) {
        // The services' counts, those of the record and the history; the
        // results that came, should their word not have come in time. Its
        // pages are those requested, each of which has its result.
        m_ending.progress.counts = m_runCounts.value_or(m_progress.current().counts);
        m_ending.progress.counted = m_ending.progress.counts.requested;
        std::stable_sort(m_pages.begin(), m_pages.end(),
            [](const auto &one, const auto &other) { return one.page < other.page; });
        m_ending.pages = std::move(m_pages);
    }
    m_pages.clear();
    m_progress.ended(m_ending);
    m_queue.results.set(m_place, m_ending);
    m_ending = {};
    m_phase = Phase::idle;
    runNext();
}

void DomainRunner::stop(services::TerminationRequest request)
{
    if (m_stopCode || m_phase == Phase::done)
        return;
    m_stopCode = services::exitCodeAfter(request);
    if (m_phase == Phase::running) {
        // 取消, as the window's button: recorded as cancelled, and runNext() ends it all.
        m_window->raise(runButton, ui::clickKey);
        return;
    }
    if (m_phase == Phase::settling) {
        // The maker's page need not finish now; the run's last results still may.
        m_waitingForPage = false;
        settleIfDone();
        return;
    }
    runNext();
}

void DomainRunner::finish(int exitCode)
{
    if (m_phase == Phase::done)
        return;
    m_phase = Phase::done;
    Q_EMIT finished(exitCode);
}

void DomainRunner::notePeriod(std::string_view control, Property property, const ui::Value &value)
{
    if (control != runTimer || property != Property::period)
        return;
    if (const auto *period = std::get_if<std::int32_t>(&value); period && *period > 0)
        m_periodMs = *period;
}

} // namespace tarnel::cli
