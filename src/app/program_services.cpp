#include "app/program_services.h"

#include "app/app_log.h"
#include "app/domain_names.h"

#include "browser/origin.h"
#include "contract/batch_query.h"
#include "ui/gbk.h"

#include <QDir>
#include <QTimer>
#include <QUrlQuery>

namespace tarnel::app {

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

// A template's visits as the list's selection weighs them: the visits whose
// outcome is not known count neither way.
service::LineState lineStateOf(const history::TemplateState &state)
{
    service::LineState line{.wokenAt = state.wokenAt};
    if (!state.recent.isEmpty())
        line.lastVisit = state.recent.front().time;
    for (const history::Visit &visit : state.recent) {
        if (visit.outcome == proof::Outcome::unknown)
            continue;
        if (visit.outcome != proof::Outcome::notShown)
            break;
        ++line.notShownInARow;
    }
    return line;
}

} // namespace

ProgramServices::ProgramServices(
    std::string_view remoteHost, int millisecondsPerSecond, QObject *parent)
    : QObject(parent)
    , m_remoteHost(QString::fromUtf8(remoteHost.data(), qsizetype(remoteHost.size())))
    , m_server(millisecondsPerSecond)
    , m_record(record::RunRecord::defaultPath())
    , m_history(history::HistoryStore::defaultPath())
{
    // From the event loop's start on, off the way to the window's first paint;
    // a run that comes sooner makes it listen itself.
    if (isBuiltIn())
        QTimer::singleShot(0, this, [this] { m_server.listen(); });
    connect(&m_server, &service::BatchQueryServer::walkServed, this, &ProgramServices::noteLeftOut);
    connect(
        &m_server, &service::BatchQueryServer::walkChosen, this, &ProgramServices::noteChosenWalk);
    connect(&m_history, &history::HistoryStore::templateStateChanged, this,
        &ProgramServices::keepRestInStep);
    m_server.setListStateSource([this] { return listState(); });
}

service::ListState ProgramServices::listState() const
{
    // From the store's copy in memory: nothing here waits for the database.
    service::ListState state;
    const QHash<QString, history::TemplateState> &templates = m_history.templateStates();
    for (auto it = templates.begin(); it != templates.end(); ++it)
        state.lines.insert(it.key(), lineStateOf(it.value()));
    const QHash<QString, int> &positions = m_history.listPositions();
    for (auto it = positions.begin(); it != positions.end(); ++it)
        state.cursors.insert(it.key(), {.index = it.value()});
    return state;
}

void ProgramServices::noteChosenWalk(const QString &domain, const service::ChosenWalk &walk)
{
    if (!m_running)
        return;
    m_walkTemplates = walk.pages;
    m_history.setListPosition(domain, walk.cursor.index);
    for (const service::ChosenWalk::Passed &line : walk.resting) {
        m_record.append({.event = u"note"_s,
            .domain = m_domain,
            .detail = u"%1 skipped: %2"_s.arg(line.text, line.reason)});
    }
    for (const QString &line : walk.fromRest) {
        m_record.append({.event = u"note"_s,
            .domain = m_domain,
            .detail = u"%1 taken while resting: too few other lines are awake"_s.arg(line)});
    }
}

void ProgramServices::keepRestInStep(const QString &queryTemplate)
{
    const auto found = m_history.templateStates().constFind(queryTemplate);
    if (found == m_history.templateStates().constEnd())
        return;
    const QDateTime until = service::restingUntil(lineStateOf(*found));
    if (until != found->restingUntil)
        m_history.restTemplate(queryTemplate, until);
}

void ProgramServices::noteLeftOut(const QString &domain, const QStringList &leftOut)
{
    if (!m_running)
        return;
    for (const QString &page : leftOut) {
        m_record.append({.event = u"note"_s,
            .domain = m_domain,
            .detail = u"%1 left out: it cannot take the domain %2"_s.arg(page, domain)});
    }
}

ui::BatchService ProgramServices::batchQueryService()
{
    if (!isBuiltIn())
        return {.host = ui::toGbk(m_remoteHost)};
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
        return {.problem = ui::ServiceProblem::noQueryPages, .detail = ui::toGbk(path)};
    }
    m_server.setQueryPages(std::move(pages));
    // Read again while the pane loads the walk: another program on the same
    // history (a second window, a command-line run) may have moved on.
    m_history.refresh();
    return {.host = ui::toGbk(m_server.host())};
}

ui::Text ProgramServices::asciiDomain(const ui::Text &domain)
{
    return app::asciiDomain(domain);
}

void ProgramServices::recordRunStart(const ui::Text &domain, const ui::Text &queryAddress)
{
    const QString address = ui::fromGbk(queryAddress);
    m_running = true;
    // One spelling per domain ("例子。中国" is "例子.中国"), and the one sent beside it.
    const ui::Text ascii = app::asciiDomain(domain);
    m_asciiDomain = QString::fromLatin1(ascii.data(), qsizetype(ascii.size()));
    m_domain = ascii.empty() ? ui::fromGbk(domain) : unicodeDomain(m_asciiDomain);
    m_frames = 0;
    m_walkTemplates.clear();
    m_serviceOrigin = QUrl(address, QUrl::TolerantMode);
    // The list in effect: the one this run's start gave the server.
    const service::QueryPageList &pages = m_server.queryPages();
    const QString path = QDir::toNativeSeparators(pages.path);
    QString detail = isBuiltIn()
        ? u"built-in service, %1 query pages from %2"_s.arg(pages.templates.size()).arg(path)
        : u"remote service"_s;
    if (!m_asciiDomain.isEmpty() && m_asciiDomain != m_domain)
        detail += u"; domain sent as %1"_s.arg(m_asciiDomain);
    m_record.append(
        {.event = u"start"_s, .domain = m_domain, .address = address, .detail = detail});
    qCDebug(appLog).noquote() << "run started:" << address << '(' << detail << ')';
    m_historyRun = m_history.startRun({.time = QDateTime::currentDateTimeUtc(),
        .domain = m_domain,
        .speed = speedOf(m_serviceOrigin),
        .service = isBuiltIn() ? u"built-in"_s : m_remoteHost});
    if (isBuiltIn())
        noteSkipped(pages, m_domain);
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
    m_running = false;
    const QString why = ui::fromGbk(reason);
    m_record.append({.event = outcomeName(outcome), .domain = m_domain, .detail = why});
    qCDebug(appLog).noquote() << "run ended:" << outcomeName(outcome) << why;
    m_history.endRun(m_historyRun,
        {.time = QDateTime::currentDateTimeUtc(), .outcome = outcomeName(outcome), .reason = why});
}

void ProgramServices::notePageResult(const proof::PageResult &given)
{
    proof::PageResult result = given;
    // The walk knows which line each of its pages came from.
    if (result.queryTemplate.empty() && result.page >= 1 && result.page <= m_walkTemplates.size())
        result.queryTemplate = m_walkTemplates.at(result.page - 1).toStdString();
    if (m_historyRun > 0)
        m_history.addPage(m_historyRun, result);
    Q_EMIT pageResult(result);
}

void ProgramServices::frameRequested(const QUrl &address, const QUrl &initiator)
{
    // The built-in page's own frames are the query pages; frames that those
    // pages open in turn are theirs. A remote page is not known this well:
    // while it runs, every frame counts. A page the service's walk sent just
    // as the run ended still went out, and is counted after the end.
    const bool fromService
        = m_serviceOrigin.isValid() && browser::sameOrigin(initiator, m_serviceOrigin);
    if (!fromService && (isBuiltIn() || !m_running))
        return;
    m_record.append({.event = u"query page"_s,
        .domain = m_domain,
        .page = ++m_frames,
        .address = address.toString(QUrl::FullyEncoded)});
}

} // namespace tarnel::app
