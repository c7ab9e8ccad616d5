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
    connect(&m_server, &service::BatchQueryServer::pageStarted, this, &ProgramServices::startPages);
    connect(&m_server, &service::BatchQueryServer::pageObserved, this,
        [this](const service::PageObservation &observation) {
            if (!m_run)
                return;
            startPages(observation.page);
            m_run->results().observed(observation);
        });
    connect(
        &m_server, &service::BatchQueryServer::walkChosen, this, &ProgramServices::noteChosenWalk);
    m_server.setListStateSource([this] { return listState(); });
}

ProgramServices::~ProgramServices()
{
    // What the last run learned is written before the program goes.
    m_closing = true;
    if (m_run)
        m_run->results().finishNow();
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

void ProgramServices::noteChosenWalk(const QString &domain, const service::ChosenWalk &walk)
{
    if (!isRunning())
        return;
    m_run->setWalk(domain, walk);
    // As if the whole walk went out; a run that stops early moves it back (finishRun).
    m_history.setListPosition(domain, {.index = walk.cursor.index, .next = walk.cursor.next});
    for (const service::ChosenWalk::Passed &line : walk.resting) {
        m_record.append({.event = u"note"_s,
            .domain = m_run->readableDomain(),
            .detail = u"%1 skipped: %2"_s.arg(line.text, line.reason)});
    }
    for (const QString &line : walk.fromRest) {
        m_record.append({.event = u"note"_s,
            .domain = m_run->readableDomain(),
            .detail = u"%1 taken while resting: too few other lines are awake"_s.arg(line)});
    }
}

void ProgramServices::noteLeftOut(const QString &domain, const QStringList &leftOut)
{
    if (!isRunning())
        return;
    for (const QString &page : leftOut) {
        m_record.append({.event = u"note"_s,
            .domain = m_run->readableDomain(),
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
    m_claim.emplace(domain);
    const DomainClaim claim{
        .state = m_claim->state(), .holder = m_claim->holder(), .path = m_claim->path()};
    if (claim.state == DomainLock::State::busy) {
        qCDebug(servicesLog).noquote()
            << "not started:" << claim.path << "is held by process" << claim.holder;
        m_claim.reset();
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
    const QString address = text::fromGbk(queryAddress);
    if (m_run)
        m_run->results().finishNow(); // the run before, if it is still settling
    m_run = std::make_unique<RunInProgress>(domain, std::exchange(m_claim, std::nullopt),
        QUrl(address, QUrl::TolerantMode), m_probeTimeoutMs);
    RunInProgress *run = m_run.get();
    // Each host's robots.txt, kept in the history across runs.
    service::RobotsTxtFetcher &robotsTxt = run->results().robotsTxt();
    robotsTxt.setClock(m_clock);
    robotsTxt.setMemory(
        {.recall = [this](const std::string &origin) { return m_history.robotsTxt(origin); },
            .keep = [this](const proof::RobotsTxtCopy &copy) { m_history.keepRobotsTxt(copy); }});
    connect(&run->results(), &service::PageResults::pageSettled, this,
        &ProgramServices::recordPageResult);
    connect(&run->results(), &service::PageResults::finished, this,
        [this, run](const proof::RunCounts &counts) { finishRun(run, counts); });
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
    m_server.setObservationSecret(secret);
    const QByteArray pass = service::BatchQueryServer::makeSecret();
    m_server.armWalk(pass);
    run->results().begin(forms, m_server.origin());
    QStringList spellings{fromUtf8(forms.unicode)};
    if (forms.ascii != forms.unicode)
        spellings.append(fromUtf8(forms.ascii));
    Q_EMIT frameObserverChanged({.secret = secret,
        .walkOrigin = m_server.origin(),
        .domains = spellings,
        .walkPass = pass});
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
    m_claim.reset(); // claimed, and then not started after all
    if (!isRunning())
        return;
    RunInProgress *run = m_run.get();
    run->end(outcome, text::fromGbk(reason));
    m_record.append(
        {.event = outcomeName(outcome), .domain = run->readableDomain(), .detail = run->reason()});
    qCDebug(servicesLog).noquote() << "run ended:" << outcomeName(outcome) << run->reason();
    if (!isBuiltIn()) {
        finishRun(run, run->remoteCounts());
        return;
    }
    m_server.setObservationSecret({});
    m_server.armWalk({});
    Q_EMIT frameObserverChanged({});
    // Pages that showed nothing are asked why only after a run that ran its course.
    run->results().end(outcome == ui::RunOutcome::completed);
}

void ProgramServices::noteStartRefused(ui::StartRefusal refusal)
{
    Q_EMIT startRefused(refusal);
}

void ProgramServices::notePageShown(std::int32_t page, std::int32_t count)
{
    Q_EMIT runProgress(
        {.domain = m_run ? m_run->readableDomain() : QString(), .page = page, .count = count});
}

void ProgramServices::startPages(int upTo)
{
    if (!m_run)
        return;
    service::PageResults &results = m_run->results();
    for (int page = results.requested() + 1; page <= upTo; ++page)
        results.pageStarted(page, m_server.addressOfPage(page), m_server.templateOfPage(page));
}

void ProgramServices::recordPageResult(const proof::PageResult &result)
{
    const proof::Evidence &evidence = result.evidence;
    const std::string &detail = evidence.reason.empty() ? evidence.excerpt : evidence.reason;
    // Whether a page can be indexed matters where it links to or names the domain.
    const bool linkedOrNamed
        = result.outcome == proof::Outcome::linked || result.outcome == proof::Outcome::named;
    m_record.append({.event = u"query page"_s,
        .domain = m_run ? m_run->readableDomain() : QString(),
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
    notePageResult(result);
}

// Once the run's last page has its result: the summary, the history's end of
// the run (at the time it ended), and the word to whoever follows.
void ProgramServices::finishRun(RunInProgress *run, const proof::RunCounts &counts)
{
    m_record.append({.event = u"summary"_s,
        .domain = run->readableDomain(),
        .detail = u"requested %1, shown %2, named %3, linked %4, nofollow %5, not shown %6, "
                  u"unknown %7, followed %8, indexable %9"_s.arg(counts.requested)
                      .arg(counts.shown)
                      .arg(counts.named)
                      .arg(counts.linked)
                      .arg(counts.nofollow)
                      .arg(counts.notShown)
                      .arg(counts.unknown)
                      .arg(counts.followed)
                      .arg(counts.indexable)});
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
        run->mainReason());
    // Settled: the run is gone, once out of the call that settled it.
    if (m_run.get() == run && !m_closing)
        m_run.release()->deleteLater();
}

void ProgramServices::notePageResult(const proof::PageResult &given)
{
    proof::PageResult result = given;
    // The walk knows which line each of its pages came from.
    if (!m_run)
        return;
    if (result.queryTemplate.empty())
        result.queryTemplate = m_run->templateOfPage(result.page).toStdString();
    m_run->tallyReason(result);
    if (m_run->historyRun() > 0)
        m_history.addPage(m_run->historyRun(), result);
    Q_EMIT pageResult(result);
}

void ProgramServices::frameRendererEnded()
{
    // A remote service's frames are not observed: their outcome stays unknown anyway.
    if (isBuiltIn() && m_run)
        m_run->results().pageTooLarge();
}

void ProgramServices::frameRequested(const QUrl &address, const QUrl &initiator)
{
    // The built-in page's own frames are the query pages; frames that those
    // pages open in turn are theirs. A remote page is not known this well:
    // while it runs, every frame counts. A page the service's walk sent just
    // as the run ended still went out, and is counted after the end.
    if (!m_run)
        return;
    const QUrl &origin = m_run->serviceOrigin();
    const bool fromService = origin.isValid() && service::sameOrigin(initiator, origin);
    if (!fromService && (isBuiltIn() || !m_run->isRunning()))
        return;
    // The built-in walk tells its page numbers itself (startPages); the
    // frames it requests count as well, to the same numbers, but only those
    // for its next page's address: the others are its pages' redirects.
    if (isBuiltIn()) {
        const QUrl next = m_server.addressOfPage(m_run->walkFrames() + 1);
        if (address.toString(QUrl::FullyEncoded) == next.toString(QUrl::FullyEncoded))
            startPages(m_run->nextWalkFrame());
        return;
    }
    // A remote service's pages are not observed.
    recordPageResult(m_run->remoteFrame(address));
}

} // namespace tarnel::services
