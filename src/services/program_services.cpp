#include "services/program_services.h"

#include "service/robots_txt_fetcher.h"

#include "services/domain_names.h"
#include "services/services_log.h"

#include "contract/batch_query.h"
#include "history/template_rest.h"
#include "service/origin.h"
#include "text/gbk.h"

#include <QDir>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace tarnel::services {

namespace {

using namespace Qt::StringLiterals;

QString outcomeName(ui::RunOutcome outcome)
{
    switch (outcome) {
    case ui::RunOutcome::completed:
        return u"completed"_s;
    case ui::RunOutcome::cancelled:
        return u"cancelled"_s;
    case ui::RunOutcome::failed:
        return u"failed"_s;
    case ui::RunOutcome::closed:
        return u"closed"_s;
    }
    return u"failed"_s;
}

// The speed the query address asks of the service, in seconds a page.
int speedOf(const QUrl &queryAddress)
{
    const std::string_view name = batch_query::periodParameter;
    return QUrlQuery(queryAddress)
        .queryItemValue(QString::fromLatin1(name.data(), qsizetype(name.size())))
        .toInt();
}

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

// An address that shows nothing is given ten of the walk's seconds to answer.
int probeTimeoutMs(int millisecondsPerSecond)
{
    return std::max(500, 10 * millisecondsPerSecond);
}

} // namespace

ProgramServices::ProgramServices(
    std::string_view remoteHost, int millisecondsPerSecond, QObject *parent)
    : QObject(parent)
    , m_remoteHost(QString::fromUtf8(remoteHost.data(), qsizetype(remoteHost.size())))
    // Five of the walk's seconds, as the timer counts them, and the engine's hand-off.
    , m_spacing(std::chrono::milliseconds(
                    qint64(service::HostSpacing::spacingSeconds) * millisecondsPerSecond)
          + service::HostSpacing::handOffMargin)
    , m_server(millisecondsPerSecond)
    , m_record(record::RunRecord::defaultPath())
    , m_history(history::HistoryStore::defaultPath())
    , m_probeTimeoutMs(probeTimeoutMs(millisecondsPerSecond))
{
    // From the event loop's start on, off the way to the window's first paint;
    // a run that comes sooner makes it listen itself.
    if (isBuiltIn())
        QTimer::singleShot(0, this, [this] { m_server.listen(); });
    connect(&m_server, &service::BatchQueryServer::walkServed, this, &ProgramServices::noteLeftOut);
    connect(&m_server, &service::BatchQueryServer::pageStarted, this,
        [this](int page, int lane) { startPages(lane, page); });
    connect(&m_server, &service::BatchQueryServer::pageObserved, this,
        [this](const service::PageObservation &observation, int lane) {
            RunInProgress *run = runOf(lane);
            if (!run)
                return;
            startPages(lane, observation.page);
            run->results().observed(observation);
        });
    connect(
        &m_server, &service::BatchQueryServer::walkChosen, this, &ProgramServices::noteChosenWalk);
    connect(&m_server, &service::BatchQueryServer::walkReordered, this,
        [this](const service::ChosenWalk &walk, int lane) {
            if (RunInProgress *run = runOf(lane))
                run->reorderWalk(walk);
        });
    m_server.setListStateSource([this] { return listState(); });
    m_server.setHostSpacing(&m_spacing);
}

void ProgramServices::runWalksSideBySide()
{
    m_server.setWalksSideBySide(true);
}

ProgramServices::~ProgramServices()
{
    // What the last run learned is written before the program goes.
    m_closing = true;
    for (auto &[number, lane] : m_lanes) {
        if (lane.run)
            lane.run->results().finishNow();
    }
}

RunInProgress *ProgramServices::runOf(int lane) const
{
    const auto found = m_lanes.find(lane);
    return found == m_lanes.end() ? nullptr : found->second.run.get();
}

service::ListState ProgramServices::listState() const
{
    // From the store's copy in memory: nothing here waits for the database.
    service::ListState state;
    const QHash<QString, history::TemplateState> &templates = m_history.templateStates();
    for (auto it = templates.begin(); it != templates.end(); ++it)
        state.lines.insert(it.key(), history::lineStateOf(it.value()));
    const QHash<QString, history::ListPosition> &positions = m_history.listPositions();
    for (auto it = positions.begin(); it != positions.end(); ++it)
        state.cursors.insert(it.key(), {.next = it.value().next, .index = it.value().index});
    return state;
}

void ProgramServices::noteChosenWalk(
    const QString &domain, const service::ChosenWalk &walk, int lane)
{
    if (!isRunning(lane))
        return;
    RunInProgress *run = runOf(lane);
    run->setWalk(domain, walk);
    // As if the whole walk went out; a run that stops early moves it back (finishRun).
    m_history.setListPosition(domain, {.index = walk.cursor.index, .next = walk.cursor.next});
    for (const service::ChosenWalk::Passed &line : walk.resting) {
        m_record.append({.event = u"note"_s,
            .domain = run->readableDomain(),
            .detail = u"%1 skipped: %2"_s.arg(line.text, line.reason)});
    }
    for (const QString &line : walk.fromRest) {
        m_record.append({.event = u"note"_s,
            .domain = run->readableDomain(),
            .detail = u"%1 taken while resting: too few other lines are awake"_s.arg(line)});
    }
}

void ProgramServices::noteLeftOut(const QString &domain, const QStringList &leftOut, int lane)
{
    if (!isRunning(lane))
        return;
    for (const QString &page : leftOut) {
        m_record.append({.event = u"note"_s,
            .domain = runOf(lane)->readableDomain(),
            .detail = u"%1 left out: it cannot take the domain %2"_s.arg(page, domain)});
    }
}

ui::BatchService ProgramServices::batchQueryService()
{
    if (!isBuiltIn())
        return {.host = text::toGbk(m_remoteHost)};
    if (!m_server.listen()) {
        m_record.append({.event = u"failed"_s, .detail = u"the built-in service cannot listen"_s});
        return {.problem = ui::ServiceProblem::cannotListen};
    }
    // Read for every run, so that an edited list counts from the next one.
    service::QueryPageList pages = service::loadQueryPages(service::queryPagesPath());
    if (!pages.usable()) {
        // Why each line was of no use, then the refusal.
        noteSkipped(pages, {});
        const QString path = QDir::toNativeSeparators(pages.path);
        const QString why = pages.problem.isEmpty() ? QString() : u" ("_s + pages.problem + u')';
        m_record.append(
            {.event = u"failed"_s, .detail = u"no query pages in %1%2"_s.arg(path, why)});
        return {.problem = ui::ServiceProblem::noQueryPages, .detail = text::toGbk(path)};
    }
    m_server.setQueryPages(std::move(pages));
    // Read again while the pane loads the walk: another program on the same
    // history (a second window, a command-line run) may have moved on.
    m_history.refresh();
    return {.host = text::toGbk(m_server.host())};
}

ui::DomainCheck ProgramServices::checkDomain(const ui::Text &typed)
{
    return services::checkDomain(typed);
}

DomainClaim ProgramServices::claim(const ui::RunDomain &domain)
{
    return claim(domain, 0);
}

DomainClaim ProgramServices::claim(const ui::RunDomain &domain, int lane)
{
    std::optional<DomainLock> &claimed = m_lanes[lane].claim;
    claimed.emplace(domain);
    const DomainClaim claim{
        .state = claimed->state(), .holder = claimed->holder(), .path = claimed->path()};
    if (claim.state == DomainLock::State::busy) {
        qCDebug(servicesLog).noquote()
            << "not started:" << claim.path << "is held by process" << claim.holder;
        claimed.reset();
    }
    return claim;
}

bool ProgramServices::claimDomain(const ui::RunDomain &domain)
{
    const DomainClaim claimed = claim(domain);
    if (claimed.state == DomainLock::State::unavailable && !std::exchange(m_lockWarned, true))
        qCWarning(servicesLog).noquote()
            << "cannot lock" << claimed.path
            << "; runs of the same domain from other processes are not refused";
    return claimed.state != DomainLock::State::busy;
}

void ProgramServices::recordRunStart(const ui::RunDomain &domain, const ui::Text &queryAddress)
{
    recordRunStart(domain, queryAddress, 0);
}

void ProgramServices::recordRunStart(
    const ui::RunDomain &domain, const ui::Text &queryAddress, int laneNumber)
{
    const QString address = text::fromGbk(queryAddress);
    Lane &lane = m_lanes[laneNumber];
    if (lane.run)
        lane.run->results().finishNow(); // the lane's run before, if it is still settling
    lane.run = std::make_unique<RunInProgress>(domain, std::exchange(lane.claim, std::nullopt),
        QUrl(address, QUrl::TolerantMode), m_probeTimeoutMs);
    RunInProgress *run = lane.run.get();
    // Each host's robots.txt, kept in the history across runs.
    service::RobotsTxtFetcher &robotsTxt = run->results().robotsTxt();
    robotsTxt.setClock(m_clock);
    robotsTxt.setMemory(
        {.recall = [this](const std::string &origin) { return m_history.robotsTxt(origin); },
            .keep = [this](const proof::RobotsTxtCopy &copy) { m_history.keepRobotsTxt(copy); }});
    run->results().setHostSpacing(&m_spacing);
    connect(&run->results(), &service::PageResults::pageSettled, this,
        [this, laneNumber, run](
            const proof::PageResult &result) { recordPageResult(laneNumber, run, result); });
    connect(&run->results(), &service::PageResults::finished, this,
        [this, laneNumber, run](
            const proof::RunCounts &counts) { finishRun(laneNumber, run, counts); });
    connect(&run->results(), &service::PageResults::networkDown, this, [this, laneNumber, run] {
        if (runOf(laneNumber) == run && run->isRunning())
            Q_EMIT networkDown();
    });
    run->results().setClientHeaders(m_clientHeaders);
    const QString &readable = run->readableDomain();
    const QString &ascii = run->asciiDomain();
    // The list in effect: the one this run's start gave the server.
    const service::QueryPageList &pages = m_server.queryPages();
    const QString path = QDir::toNativeSeparators(pages.path);
    QString detail = isBuiltIn()
        ? u"built-in service, %1 query pages from %2"_s.arg(pages.templates.size()).arg(path)
        : u"remote service"_s;
    if (ascii != readable)
        detail += u"; domain sent as %1"_s.arg(ascii);
    // The pages are matched against the site, not only the host typed.
    const proof::DomainForms forms = run->site();
    const QString site = fromUtf8(forms.unicode);
    if (isBuiltIn() && site.compare(readable, Qt::CaseInsensitive) != 0)
        detail += u"; links to and mentions of %1 and its subdomains count"_s.arg(site);
    m_record.append(
        {.event = u"start"_s, .domain = readable, .address = address, .detail = detail});
    qCDebug(servicesLog).noquote() << "run started:" << address << '(' << detail << ')';
    run->setHistoryRun(m_history.startRun({.time = QDateTime::currentDateTimeUtc(),
        .domain = readable,
        .speed = speedOf(run->serviceOrigin()),
        .service = isBuiltIn() ? u"built-in"_s : m_remoteHost}));
    if (!isBuiltIn())
        return;
    noteSkipped(pages, readable);
    // A secret of this run's own, that only the program's user scripts
    // hold; and the pass of its one walk, that only the pane's load carries.
    const QByteArray secret = service::BatchQueryServer::makeSecret();
    m_server.setObservationSecret(laneNumber, secret);
    const QByteArray pass = service::BatchQueryServer::makeSecret();
    m_server.armWalk(laneNumber, pass);
    run->results().begin(forms, m_server.origin());
    QStringList spellings{fromUtf8(forms.unicode)};
    if (forms.ascii != forms.unicode)
        spellings.append(fromUtf8(forms.ascii));
    Q_EMIT frameObserverChanged(
        {.secret = secret, .walkOrigin = m_server.origin(), .domains = spellings, .walkPass = pass},
        laneNumber);
}

void ProgramServices::noteSkipped(const service::QueryPageList &pages, const QString &domain)
{
    const QString path = QDir::toNativeSeparators(pages.path);
    for (const service::SkippedLine &line : pages.skipped) {
        m_record.append({.event = u"note"_s,
            .domain = domain,
            .detail = u"%1 line %2 skipped (%3): %4"_s.arg(path)
                          .arg(line.number)
                          .arg(line.reason, line.text)});
    }
    if (pages.skippedCount > pages.skipped.size()) {
        m_record.append({.event = u"note"_s,
            .domain = domain,
            .detail = u"%1: %2 more lines skipped"_s.arg(path).arg(
                pages.skippedCount - pages.skipped.size())});
    }
}

void ProgramServices::recordRunEnd(ui::RunOutcome outcome, const ui::Text &reason)
{
    recordRunEnd(outcome, reason, 0);
}

void ProgramServices::recordRunEnd(ui::RunOutcome outcome, const ui::Text &reason, int lane)
{
    m_lanes[lane].claim.reset(); // claimed, and then not started after all
    if (!isRunning(lane))
        return;
    RunInProgress *run = runOf(lane);
    run->end(outcome, text::fromGbk(reason));
    m_record.append(
        {.event = outcomeName(outcome), .domain = run->readableDomain(), .detail = run->reason()});
    qCDebug(servicesLog).noquote() << "run ended:" << outcomeName(outcome) << run->reason();
    if (!isBuiltIn()) {
        finishRun(lane, run, run->remoteCounts());
        return;
    }
    m_server.setObservationSecret(lane, {});
    m_server.armWalk(lane, {});
    Q_EMIT frameObserverChanged({}, lane);
    // Pages that showed nothing are asked why only after a run that ran its course.
    run->results().end(outcome == ui::RunOutcome::completed);
}

void ProgramServices::noteStartRefused(ui::StartRefusal refusal)
{
    noteStartRefused(refusal, 0);
}

void ProgramServices::noteStartRefused(ui::StartRefusal refusal, int lane)
{
    Q_EMIT startRefused(refusal, lane);
}

void ProgramServices::notePageShown(std::int32_t page, std::int32_t count)
{
    notePageShown(page, count, 0);
}

bool ProgramServices::reachedNothing()
{
    return reachedNothing(0);
}

bool ProgramServices::reachedNothing(int lane) const
{
    return isBuiltIn() && isRunning(lane) && runOf(lane)->results().reachedNothing();
}

void ProgramServices::notePageShown(std::int32_t page, std::int32_t count, int lane)
{
    const RunInProgress *run = runOf(lane);
    Q_EMIT runProgress(
        {.domain = run ? run->readableDomain() : QString(), .page = page, .count = count}, lane);
}

void ProgramServices::startPages(int lane, int upTo)
{
    RunInProgress *run = runOf(lane);
    if (!run)
        return;
    service::PageResults &results = run->results();
    for (int page = results.requested() + 1; page <= upTo; ++page) {
        results.pageStarted(
            page, m_server.addressOfPage(page, lane), m_server.templateOfPage(page, lane));
    }
}

void ProgramServices::recordPageResult(
    int lane, RunInProgress *run, const proof::PageResult &result)
{
    const proof::Evidence &evidence = result.evidence;
    const std::string &detail = evidence.reason.empty() ? evidence.excerpt : evidence.reason;
    // Whether a page can be indexed matters where it links to or names the domain.
    const bool linkedOrNamed
        = result.outcome == proof::Outcome::linked || result.outcome == proof::Outcome::named;
    m_record.append({.event = u"query page"_s,
        .domain = run->readableDomain(),
        .page = result.page,
        .address = fromUtf8(result.address),
        .outcome = fromUtf8(std::string(proof::outcomeWord(result.outcome))),
        .link = fromUtf8(evidence.linkHref),
        .rel = fromUtf8(evidence.linkRel),
        .robots = fromUtf8(evidence.robots),
        .shownAddress = fromUtf8(evidence.shownAddress),
        .indexable = linkedOrNamed ? fromUtf8(evidence.indexable) : QString(),
        .indexableReason = linkedOrNamed ? fromUtf8(evidence.indexReason) : QString(),
        .status = linkedOrNamed ? evidence.status : 0,
        .canonical = linkedOrNamed ? fromUtf8(evidence.canonical) : QString(),
        .robotsTxt = linkedOrNamed ? fromUtf8(evidence.robotsTxt) : QString(),
        .detail = fromUtf8(detail)});
    notePageResult(lane, run, result);
}

// The run's linked pages whose address the engines' imported data records,
// as the history knows it now (an export imported before this run); none
// when the history does not answer in time.
int ProgramServices::seenPages(const RunInProgress &run)
{
    const QStringList &linked = run.linkedAddresses();
    if (linked.isEmpty() || (m_history.isReady() && !m_history.isAvailable()))
        return 0;
    const QString site = fromUtf8(run.site().unicode);
    const std::optional<QSet<QString>> recorded
        = m_history.seenAddresses(linked, site, seenAnswerTimeoutMs);
    if (!recorded) {
        qCWarning(servicesLog) << "the history did not say in time which pages it has seen";
        return 0;
    }
    return int(std::count_if(linked.cbegin(), linked.cend(),
        [&](const QString &address) { return recorded->contains(address); }));
}

// Once the run's last page has its result: the summary, the history's end of
// the run (at the time it ended), and the word to whoever follows.
void ProgramServices::finishRun(int lane, RunInProgress *run, const proof::RunCounts &settled)
{
    proof::RunCounts counts = settled;
    counts.seen = seenPages(*run);
    m_record.append({.event = u"summary"_s,
        .domain = run->readableDomain(),
        .detail
        = u"requested %1, shown %2, named %3, linked %4, nofollow %5, not shown %6, "
          u"blocked %7, unknown %8, followed %9, indexable %10, seen %11"_s.arg(counts.requested)
              .arg(counts.shown)
              .arg(counts.named)
              .arg(counts.linked)
              .arg(counts.nofollow)
              .arg(counts.notShown)
              .arg(counts.blocked)
              .arg(counts.unknown)
              .arg(counts.followed)
              .arg(counts.indexable)
              .arg(counts.seen)});
    // The list moves by the pages the run requested: the lines that a
    // cancelled or failed run never reached come first in the next one.
    const bool stoppedEarly
        = run->outcome() == ui::RunOutcome::cancelled || run->outcome() == ui::RunOutcome::failed;
    if (const auto next = run->cursorAfter(run->results().requested()); next && stoppedEarly)
        m_history.setListPosition(
            next->first, {.index = next->second.index, .next = next->second.next});
    m_history.endRun(run->historyRun(),
        {.time = run->endTime(), .outcome = outcomeName(run->outcome()), .reason = run->reason()});
    Q_EMIT runEnded(run->readableDomain(), run->outcome(), run->reason(), counts, run->historyRun(),
        run->mainReason(), lane);
    // Settled: the run is gone, once out of the call that settled it.
    const auto found = m_lanes.find(lane);
    if (found != m_lanes.end() && found->second.run.get() == run && !m_closing)
        found->second.run.release()->deleteLater();
}

void ProgramServices::notePageResult(const proof::PageResult &given)
{
    if (RunInProgress *run = runOf(0))
        notePageResult(0, run, given);
}

void ProgramServices::notePageResult(int lane, RunInProgress *run, const proof::PageResult &given)
{
    proof::PageResult result = given;
    // The walk knows which line each of its pages came from.
    if (result.queryTemplate.empty())
        result.queryTemplate = run->templateOfPage(result.page).toStdString();
    run->tallyReason(result);
    if (run->historyRun() > 0)
        m_history.addPage(run->historyRun(), result);
    Q_EMIT pageResult(result, lane);
}

void ProgramServices::frameRendererEnded()
{
    // A remote service's frames are not observed: their outcome stays unknown
    // anyway. The engine does not say whose frame it was: with several walks
    // at once, none is blamed.
    if (!isBuiltIn())
        return;
    QList<RunInProgress *> running;
    for (const auto &[number, lane] : m_lanes) {
        if (lane.run && lane.run->isRunning())
            running.append(lane.run.get());
    }
    if (running.size() == 1)
        running.front()->results().pageTooLarge();
    else if (const RunInProgress *run = runOf(0); running.isEmpty() && run)
        runOf(0)->results().pageTooLarge();
}

void ProgramServices::frameRequested(const QUrl &address, const QUrl &initiator)
{
    // The built-in page's own frames are the query pages; frames that those
    // pages open in turn are theirs. A remote page is not known this well:
    // while it runs, every frame counts. A page the service's walk sent just
    // as the run ended still went out, and is counted after the end.
    // The frame went out only now, a moment after its page was taken.
    if (isBuiltIn())
        m_spacing.noteRequest(address.host(QUrl::FullyEncoded).toStdString());
    for (const auto &[lane, entry] : m_lanes) {
        RunInProgress *run = entry.run.get();
        if (!run)
            continue;
        const QUrl &origin = run->serviceOrigin();
        const bool fromService = origin.isValid() && service::sameOrigin(initiator, origin);
        if (!fromService && (isBuiltIn() || !run->isRunning()))
            continue;
        // The built-in walk tells its page numbers itself (startPages); the
        // frames it requests count as well, to the same numbers, but only those
        // for its next page's address: the others are its pages' redirects.
        if (isBuiltIn()) {
            const QUrl next = m_server.addressOfPage(run->walkFrames() + 1, lane);
            if (address.toString(QUrl::FullyEncoded) == next.toString(QUrl::FullyEncoded)) {
                startPages(lane, run->nextWalkFrame());
                return;
            }
            continue;
        }
        // A remote service's pages are not observed; the engine does not say
        // which pane asked, so the first lane's run takes them.
        recordPageResult(lane, run, run->remoteFrame(address));
        return;
    }
}

} // namespace tarnel::services
