#include "service/batch_query_server.h"

#include "run/readings.h"
#include "service/service_log.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QUrlQuery>

#include <algorithm>
#include <array>
#include <cmath>

namespace tarnel::service {

namespace {

using namespace Qt::StringLiterals;
using Status = QHttpServerResponse::StatusCode;

// The size is passed along because a string_view need not end in a zero byte.
QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

const QString batchPath = latin1(batch_query::path);
// Beside the batch page, in its folder.
const QString stylePath = batchPath.left(batchPath.lastIndexOf(u'/') + 1) + u"walk.css"_s;
const QString domainParameter = latin1(batch_query::domainParameter);
const QString pageCountParameter = latin1(batch_query::pageCountParameter);
const QString automaticParameter = latin1(batch_query::automaticParameter);
const QString periodParameter = latin1(batch_query::periodParameter);

// The page runs no script of its own (the program's user script walks it),
// styles itself only from walk.css, frames only web pages and sends nothing.
const QByteArray contentPolicy = "default-src 'none'; script-src 'none'; style-src 'self'; "
                                 "frame-src http: https:; connect-src 'none'; base-uri 'none'; "
                                 "form-action 'none'; frame-ancestors 'none'";
const QByteArray passHeader
    = QByteArray(batch_query::walkPassHeader.data(), qsizetype(batch_query::walkPassHeader.size()));

// What one observation may hold; the observer sends no more.
constexpr qsizetype largestExcerpts = 8;
constexpr qsizetype largestLinks = 20;
constexpr qsizetype largestRobots = 16;
constexpr qsizetype longestText = 4096;

// Answers with the bare status and no body. The log line holds only the status, nothing the
// request contained.
QHttpServerResponse refusal(Status status)
{
    qCDebug(serviceLog) << "refused a request with status" << int(status);
    return QHttpServerResponse(status);
}

// Every successful body goes through here, so script and style carry the same headers as the page.
// "no-store" matters for the page: it contains the run's secret and a walk chosen for this one
// request.
QHttpServerResponse document(const QByteArray &type, QByteArray body)
{
    QHttpServerResponse response(type, std::move(body));
    response.setHeader("Content-Security-Policy", contentPolicy);
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("Referrer-Policy", "no-referrer");
    response.setHeader("Cache-Control", "no-store");
    return response;
}

// A resource that cannot be opened gives an empty array, which the callers do not tell from an
// empty file.
QByteArray embedded(const QString &name)
{
    QFile file(u":/tarnel/service/"_s + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The domain of a query address as a run sends it: closed with one "/", and
// nothing around it that a run's check would have taken off (blanks, a
// scheme, more slashes). Anything else did not come from a run: empty.
QString sentDomain(const QString &url)
{
    if (!url.endsWith(u'/'))
        return {};
    QString domain = url.chopped(1);
    const bool unclean = domain.endsWith(u'/') || domain.trimmed() != domain
        || domain.startsWith(u"http://"_s, Qt::CaseInsensitive)
        || domain.startsWith(u"https://"_s, Qt::CaseInsensitive);
    return unclean ? QString() : domain;
}

// Seconds a page as the window reads the same text for its timer.
double secondsOf(const QString &ttime)
{
    // decimalReading() works on GBK bytes, so the decoded parameter is turned back into them. Text
    // without a number reads as 0, which batchPage() refuses as too short a period.
    QStringEncoder toGbk("GBK");
    const QByteArray gbk = toGbk.encode(ttime);
    return run::decimalReading(std::string_view(gbk.constData(), std::size_t(gbk.size())));
}

// JSON that cannot end the <script> element it is written into.
QByteArray dataBlock(const QJsonObject &data)
{
    QByteArray json = QJsonDocument(data).toJson(QJsonDocument::Compact);
    json.replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026");
    return json;
}

std::string utf8(const QJsonValue &value)
{
    // The cut counts UTF-16 units before the conversion, so the result can have more than 4096
    // bytes. A missing field or one that is not a string gives an empty string.
    return value.toString().left(longestText).toStdString();
}

proof::Observation observationOf(const QJsonObject &seen)
{
    proof::Observation observation{.address = utf8(seen[u"address"_s]),
        .title = utf8(seen[u"title"_s]),
        .canonical = utf8(seen[u"canonical"_s])};
    for (const QJsonValue &excerpt : seen[u"excerpts"_s].toArray()) {
        if (qsizetype(observation.excerpts.size()) == largestExcerpts)
            break;
        observation.excerpts.push_back(utf8(excerpt));
    }
    for (const QJsonValue &link : seen[u"links"_s].toArray()) {
        if (qsizetype(observation.links.size()) == largestLinks)
            break;
        const QJsonObject fields = link.toObject();
        observation.links.push_back(
            {.href = utf8(fields[u"href"_s]), .rel = utf8(fields[u"rel"_s])});
    }
    // <meta name=robots> is for every crawler, <meta name=googlebot> for one.
    for (const QJsonValue &meta : seen[u"robots"_s].toArray()) {
        if (qsizetype(observation.robots.size()) == largestRobots)
            break;
        const QJsonObject fields = meta.toObject();
        const QString name = fields[u"name"_s].toString().trimmed().toLower();
        observation.robots.push_back({.crawler = name == u"robots"_s ? std::string() : utf8(name),
            .content = utf8(fields[u"content"_s])});
    }
    return observation;
}

// Gives every value of the header, not just the first, so that a caller comparing with a
// one-element list turns away both a missing and a repeated header.
QList<QByteArray> headerValues(const QHttpServerRequest &request, QByteArrayView name)
{
    QList<QByteArray> values;
    const auto headers = request.headers();
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

// Compared in a time that does not tell how much of it was right.
bool sameSecret(const QByteArray &given, const QByteArray &secret)
{
    // With no secret set, nothing matches, not even an empty one.
    if (secret.isEmpty() || given.size() != secret.size())
        return false;
    char difference = 0;
    // Each differing byte leaves bits set in `difference`, and no later byte can clear them: 'a'
    // against 'c' is 0x61 ^ 0x63 = 0x02. The loop has no early exit, so it takes as many steps for
    // a wrong first byte as for a wrong last one.
    for (qsizetype i = 0; i < secret.size(); ++i)
        difference = char(difference | (given.at(i) ^ secret.at(i)));
    return difference == 0;
}

} // namespace

// The HTTP server behind the guard: one answer a connection, then it closes.
class BatchQueryServer::HttpServer final : public QAbstractHttpServer {
public:
    explicit HttpServer(BatchQueryServer &owner)
        : m_owner(owner)
    {
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // Only the request the guard let through, never one after it.
        if (m_owner.m_guard->takeRequest(socket)) {
            QHttpServerResponse response = m_owner.response(request);
            response.setHeader("Connection", "close");
            response.write(makeResponder(request, socket));
        }
        // Bytes already written are still sent before the socket closes, so the answer is not cut
        // off. A request that the guard did not let through gets no answer, just the close.
        // Returning true in both cases marks the request as handled, which keeps missingHandler()
        // out of it.
        socket->disconnectFromHost();
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *socket) override
    {
        socket->disconnectFromHost();
    }

private:
    BatchQueryServer &m_owner;
};

BatchQueryServer::BatchQueryServer(int millisecondsPerSecond, QObject *parent)
    : QObject(parent)
    , m_routes{
          {.path = batchPath, .method = "GET", .resource = Resource::batchPage},
          {.path = stylePath, .method = "GET", .resource = Resource::style},
      }
    , m_millisecondsPerSecond(millisecondsPerSecond)
    , m_clock(&QDateTime::currentDateTimeUtc)
{
}

// Defined here because HttpServer is complete only in this file, and unique_ptr needs the complete
// type to delete it. The guard, once bound, goes with the HTTP server as its child.
BatchQueryServer::~BatchQueryServer() = default;

bool BatchQueryServer::listen()
{
    if (m_port != 0)
        return true;
    // Made here, not with the object: the first HTTP server of a process
    // takes milliseconds that the window's first paint need not wait for.
    if (!m_server)
        m_server = std::make_unique<HttpServer>(*this);
    // The guard is given the largest cap in the route table, now 131072 bytes, and admit() narrows
    // it for each request. A new route with a larger body needs only its table entry.
    qint64 largestBody = 0;
    for (const Route &route : m_routes)
        largestBody = std::max(largestBody, route.bodyBytes);
    // The unique_ptr owns the guard until it listens, so a failed attempt frees it and leaves
    // m_guard null and m_port 0. A later listen() can then try again with the same HTTP server.
    auto guard = std::make_unique<ConnectionGuard>(
        m_limits, largestBody, [this](const RequestHead &head) { return admit(head); });
    if (!guard->listen(QHostAddress::LocalHost, 0)) {
        qCDebug(serviceLog) << "cannot listen on 127.0.0.1";
        return false;
    }
    m_guard = guard.release();
    m_server->bind(m_guard); // takes it as its child
    // The system picks the port during listen(), so it is known only now. host(), origin() and the
    // Host check in admit() all depend on it, and a nonzero value is what marks the server as
    // listening.
    m_port = m_guard->serverPort();
    qCDebug(serviceLog).noquote() << "listening at" << host();
    return true;
}

int BatchQueryServer::openConnections() const
{
    return m_guard ? m_guard->openConnections() : 0;
}

QString BatchQueryServer::host() const
{
    return u"127.0.0.1:"_s + QString::number(m_port);
}

// A walk already served keeps its own copies of addresses and templates, so a new list does not
// change what its page numbers mean.
void BatchQueryServer::setQueryPages(QueryPageList list)
{
    m_pages = std::move(list);
}

void BatchQueryServer::setListStateSource(std::function<ListState()> source)
{
    m_listStateSource = std::move(source);
}

// The function must be callable: unlike the list state source, it is called without a test for an
// empty one.
void BatchQueryServer::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

QString BatchQueryServer::origin() const
{
    return u"http://"_s + host();
}

void BatchQueryServer::setObservationSecret(int walk, const QByteArray &secret)
{
    m_walks[walk].secret = secret;
}

void BatchQueryServer::armWalk(int walk, const QByteArray &pass)
{
    // A walk armed anew, or disarmed, has no next page yet.
    if (m_spacing)
        m_spacing->unreserve(walk);
    Walk &armed = m_walks[walk];
    armed.pass = pass;
    armed.page.clear();
}

// Four 32-bit words from the system's generator make 16 bytes, written as 32 hex digits. Hex keeps
// the secret plain ASCII, so it passes unchanged through the Latin-1 conversions and the JSON.
QByteArray BatchQueryServer::makeSecret()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char *>(words.data()), sizeof words).toHex();
}

namespace {

// The host a page's requests are spaced by.
std::string hostOf(const QUrl &address)
{
    return address.host(QUrl::FullyEncoded).toStdString();
}

// Which of the walk's served pages is its page `page` (1-based): those sent
// out in the order they went, then the rest in the order served; -1: none.
int servedIndexOf(const QList<int> &order, qsizetype served, int page)
{
    if (page < 1 || page > served)
        return -1;
    if (page <= order.size())
        return order.at(page - 1);
    qsizetype wanted = page - order.size();
    for (int index = 0; index < served; ++index) {
        if (!order.contains(index) && --wanted == 0)
            return index;
    }
    return -1;
}

} // namespace

QUrl BatchQueryServer::addressOfPage(int page, int walk) const
{
    const auto found = m_walks.find(walk);
    if (found == m_walks.end())
        return {};
    const int index = servedIndexOf(found->second.order, found->second.addresses.size(), page);
    return index < 0 ? QUrl() : found->second.addresses.at(index);
}

QString BatchQueryServer::templateOfPage(int page, int walk) const
{
    const auto found = m_walks.find(walk);
    if (found == m_walks.end())
        return {};
    const QStringList &lines = found->second.chosen.pages;
    const int index = servedIndexOf(found->second.order, lines.size(), page);
    return index < 0 ? QString() : lines.at(index);
}

QList<QUrl> BatchQueryServer::choosePages(
    int walkNumber, Walk &walkState, const QString &domain, int count)
{
    QStringList lines;
    QList<QUrl> usable;
    QStringList leftOut;
    for (const QueryPageTemplate &page : std::as_const(m_pages.templates)) {
        if (const auto address = page.expand(domain)) {
            lines.append(page.text());
            usable.append(*address);
        } else {
            leftOut.append(page.text());
        }
    }
    Q_EMIT walkServed(domain, leftOut, walkNumber);
    const ListState state = m_listStateSource ? m_listStateSource() : ListState();
    const PageSelection selection
        = selectPages(lines, state.cursors.value(domain.toLower()), state.lines, m_clock(), count);
    QList<QUrl> walk;
    if (selection.pages.isEmpty())
        return walk;

    ChosenWalk chosen;
    chosen.cursor = selection.cursor;
    bool inOrder = true;
    for (const int line : selection.pages) {
        inOrder = inOrder && !selection.fromRest.contains(line)
            && std::none_of(chosen.stopsBefore.begin(), chosen.stopsBefore.end(),
                [&](const ListCursor &taken) { return taken.index == line; });
        if (inOrder)
            chosen.stopsBefore.append({.next = lines.at(line), .index = line});
        walk.append(usable.at(line));
        chosen.pages.append(lines.at(line));
    }
    for (const int line : selection.fromRest)
        chosen.fromRest.append(lines.at(line));
    for (const SkippedPage &page : selection.skipped)
        chosen.resting.append({.text = lines.at(page.line), .reason = page.reason});
    // The walk's pages, for its observations to be told by number.
    walkState.addresses = walk;
    walkState.chosen = chosen;
    walkState.order.clear();
    Q_EMIT walkChosen(domain, chosen, walkNumber);
    return walk;
}

std::pair<int, BatchQueryServer::Walk *> BatchQueryServer::walkOf(const QJsonObject &message)
{
    const QByteArray given = message[u"secret"_s].toString().toLatin1();
    for (auto &[number, walk] : m_walks) {
        if (sameSecret(given, walk.secret))
            return {number, &walk};
    }
    return {-1, nullptr};
}

QJsonObject BatchQueryServer::nextPage(const QJsonObject &message)
{
    const auto [number, walk] = walkOf(message);
    const int page = message[u"page"_s].toInt();
    // A walk whose run has ended (or none of the program's) loads nothing more.
    if (!walk || page < 1 || page > walk->addresses.size() || page > walk->order.size() + 1)
        return {{u"stop"_s, true}};
    const auto waitFor = [](HostSpacing::Milliseconds wait) {
        return QJsonObject{{u"wait"_s, qint64(std::max<qint64>(1, wait.count()))}};
    };
    if (page <= walk->order.size()) { // asked again: the page loaded anew
        const int index = walk->order.at(page - 1);
        HostSpacing::Milliseconds wait{0};
        if (m_spacing && !m_spacing->takeFirstFree({hostOf(walk->addresses.at(index))}, &wait))
            return waitFor(wait);
        reserveFollowing(number, *walk, message);
        return {{u"index"_s, index}};
    }
    // The pages it has left, in the order served: the first whose host is
    // free, for walks side by side; a walk alone keeps its order and waits.
    QList<int> left;
    std::vector<std::string> hosts;
    for (int index = 0; index < walk->addresses.size(); ++index) {
        if (!walk->order.contains(index)) {
            left.append(index);
            hosts.push_back(hostOf(walk->addresses.at(index)));
            if (!m_walksSideBySide)
                break;
        }
    }
    std::size_t chosen = 0;
    if (m_spacing) {
        HostSpacing::Milliseconds wait{0};
        const auto free = m_spacing->takeFirstFree(hosts, &wait);
        if (!free)
            return waitFor(wait);
        chosen = *free;
    }
    walk->order.append(left.at(qsizetype(chosen)));
    reserveFollowing(number, *walk, message);
    if (chosen != 0)
        Q_EMIT walkReordered(reordered(*walk), number);
    return {{u"index"_s, walk->order.constLast()}};
}

void BatchQueryServer::reserveFollowing(int number, const Walk &walk, const QJsonObject &message)
{
    if (!m_spacing)
        return;
    // The walk says when its next page is due; that page is its first line left.
    const QJsonValue followsIn = message[u"followsIn"_s];
    const double longestMs = longestPeriodSeconds * m_millisecondsPerSecond;
    for (int index = 0; index < walk.addresses.size() && followsIn.isDouble(); ++index) {
        if (walk.order.contains(index))
            continue;
        const double inMs = std::clamp(followsIn.toDouble(), 0.0, longestMs);
        m_spacing->reserve(number, hostOf(walk.addresses.at(index)),
            HostSpacing::Milliseconds(qint64(std::isfinite(inMs) ? inMs : 0.0)));
        return;
    }
    m_spacing->unreserve(number);
}

ChosenWalk BatchQueryServer::reordered(const Walk &walk)
{
    const ChosenWalk &served = walk.chosen;
    ChosenWalk now = served;
    now.pages.clear();
    now.stopsBefore.clear();
    const auto count = int(served.pages.size());
    for (int page = 1; page <= count; ++page)
        now.pages.append(served.pages.at(servedIndexOf(walk.order, count, page)));
    // Where a walk that stops before page k + 1 goes on: at the first line,
    // in the order served, that it has not sent out by then.
    for (int sent = 0; sent < count; ++sent) {
        int first = 0;
        while (first < count && walk.order.mid(0, sent).contains(first))
            ++first;
        if (first >= served.stopsBefore.size())
            break;
        now.stopsBefore.append(served.stopsBefore.at(first));
    }
    return now;
}

// Path and method must both match exactly. The pointer leads into m_routes, which is not changed
// after construction.
const BatchQueryServer::Route *BatchQueryServer::routeFor(
    QByteArrayView path, QByteArrayView method) const
{
    for (const Route &route : m_routes) {
        if (path == route.path.toLatin1() && method == route.method)
            return &route;
    }
    return nullptr;
}

Admission BatchQueryServer::admit(const RequestHead &head) const
{
    // Anything else may be a page of some site that found this port.
    const QList<QByteArray> hosts = head.values("Host");
    if (hosts.size() != 1 || hosts.front() != host().toLatin1())
        return {.status = int(Status::MisdirectedRequest)};
    const Route *route = routeFor(head.path(), head.method);
    // An unknown path or a wrong method is not refused here, only allowed no body; response() then
    // gives it its 404 or 405.
    return {.bodyBytes = route ? route->bodyBytes : 0};
}

QHttpServerResponse BatchQueryServer::response(const QHttpServerRequest &request)
{
    const QString path = request.url().path();
    const auto same = [&path](const Route &route) { return route.path == path; };
    const auto found = std::find_if(m_routes.cbegin(), m_routes.cend(), same);
    if (found == m_routes.cend())
        return refusal(Status::NotFound);
    if (request.method() != QHttpServerRequest::Method::Get)
        return refusal(Status::MethodNotAllowed);

    switch (found->resource) {
    case Resource::batchPage:
        return batchPage(request);
    case Resource::style:
        return document("text/css; charset=utf-8", embedded(u"walk.css"_s));
    }
    return refusal(Status::NotFound);
}

QHttpServerResponse BatchQueryServer::batchPage(const QHttpServerRequest &request)
{
    // Only the run's own load: any page's script and any local process may
    // ask here too, and must change nothing.
    const QList<QByteArray> passes = headerValues(request, passHeader);
    int walkNumber = -1;
    for (const auto &[number, armed] : m_walks) {
        if (passes.size() == 1 && sameSecret(passes.front(), armed.pass))
            walkNumber = number;
    }
    if (walkNumber < 0)
        return refusal(Status::Forbidden);
    Walk &walk = m_walks[walkNumber];
    // The same load again (the pane asked once more) gets the same walk.
    if (!walk.page.isEmpty())
        return document("text/html; charset=utf-8", walk.page);

    const QUrlQuery query = request.query();
    const QString url = query.queryItemValue(domainParameter, QUrl::FullyDecoded);
    // No host name is longer: refused before any work is done for it.
    if (url.size() > longestDomain + 16)
        return refusal(Status::BadRequest);
    const QString domain = sentDomain(url);
    if (domain.isEmpty() || domain.size() > longestDomain)
        return refusal(Status::BadRequest);

    int count = defaultPageCount;
    if (query.hasQueryItem(pageCountParameter)) {
        bool ok = false;
        count = query.queryItemValue(pageCountParameter, QUrl::FullyDecoded).trimmed().toInt(&ok);
        if (!ok || count < 1)
            return refusal(Status::BadRequest);
        count = std::min(count, largestPageCount);
    }

    double seconds = 15.0;
    if (query.hasQueryItem(periodParameter))
        seconds = secondsOf(query.queryItemValue(periodParameter, QUrl::FullyDecoded));
    if (!std::isfinite(seconds) || seconds < 1.0 || seconds > longestPeriodSeconds)
        return refusal(Status::BadRequest);
    const auto periodMs = qint64(std::trunc(seconds * m_millisecondsPerSecond));

    const bool automatic = query.queryItemValue(automaticParameter, QUrl::FullyDecoded)
                               .compare(latin1(batch_query::automaticValue), Qt::CaseInsensitive)
        == 0;

    const QList<QUrl> addresses = choosePages(walkNumber, walk, domain, count);
    if (addresses.isEmpty())
        return refusal(Status::BadRequest);
    QJsonArray pages;
    for (const QUrl &address : addresses)
        pages.append(address.toString(QUrl::FullyEncoded));

    const QJsonObject data{
        {u"domain"_s, domain},
        {u"period"_s, periodMs},
        // The window's count ends this long after the pane was sent here:
        // its first page counts at once, every other one a period later.
        {u"end"_s, qint64(count - 1) * periodMs},
        {u"auto"_s, automatic},
        {u"pages"_s, pages},
    };
    QByteArray html = embedded(u"walk.html"_s);
    html.replace("@DATA@", dataBlock(data));
    // Answers that clients do not read stay in memory: together they have a cap.
    if (m_guard->unsentBytes() + html.size() > m_limits.answerBytes)
        return refusal(Status::ServiceUnavailable);
    walk.page = html;
    return document("text/html; charset=utf-8", std::move(html));
}

bool BatchQueryServer::takeWalkMessage(const QJsonObject &message)
{
    const auto [number, walk] = walkOf(message);
    if (!walk)
        return false;
    const int page = message[u"page"_s].toInt();
    if (page < 1 || page > walk->chosen.pages.size())
        return false;
    if (message[u"started"_s].toBool()) {
        Q_EMIT pageStarted(page, number);
        return true;
    }
    PageObservation observed{.page = page,
        .sequence = qint64(message[u"sequence"_s].toDouble()),
        .document = message[u"document"_s].toString().left(64),
        .last = message[u"last"_s].toBool(),
        .left = message[u"why"_s].toString() == u"hide"_s,
        .seen = message[u"seen"_s].isObject()};
    if (observed.seen)
        observed.observation = observationOf(message[u"seen"_s].toObject());
    Q_EMIT pageObserved(observed, number);
    return true;
}

} // namespace tarnel::service
