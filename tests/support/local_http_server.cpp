#include "support/local_http_server.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace tarnel::testing {

namespace {

// Not QTest::qWaitFor: its processEvents() call runs for as long as events
// keep coming, and a loading page posts engine work without pause, so the
// condition would be looked at only when the whole timeout is over. A nested
// loop that quits every 10 ms looks at it in time.
bool spinUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

bool hasHeader(const HttpHeaders &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Splits the head of a request; false when it is not HTTP at all.
bool parseHead(const QByteArray &head, RecordedRequest &request)
{
    // The caller cuts the head off before its closing blank line, so every line but the last
    // normally still ends in '\r'. That is why the chops below are conditional.
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty())
        return false;
    request.requestLine = lines.first();
    if (request.requestLine.endsWith('\r'))
        request.requestLine.chop(1);
    const QList<QByteArray> parts = request.requestLine.split(' ');
    // More than three parts are accepted because of raw spaces: "GET /a b HTTP/1.1" has four, its
    // outer spaces are at 3 and 8, and mid(4, 4) gives "/a b".
    if (parts.size() < 3)
        return false;
    request.method = parts.first();
    // The target is everything between the first and the last space, so that
    // a target sent with raw spaces is recorded as sent.
    const qsizetype firstSpace = request.requestLine.indexOf(' ');
    const qsizetype lastSpace = request.requestLine.lastIndexOf(' ');
    request.target = request.requestLine.mid(firstSpace + 1, lastSpace - firstSpace - 1);
    const qsizetype question = request.target.indexOf('?');
    request.path = question < 0 ? request.target : request.target.left(question);
    request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = line.indexOf(':');
        // A line without a colon (-1) or with an empty name (0) is skipped and does not fail the
        // request. Repeated headers are all kept, in order.
        if (colon <= 0)
            continue;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return true;
}

} // namespace

HttpResponse HttpResponse::html(QByteArray body)
{
    return {200, {{"Content-Type", "text/html; charset=utf-8"}}, std::move(body)};
}

HttpResponse HttpResponse::titled(const QByteArray &title, const QByteArray &body)
{
    return html("<!doctype html><title>" + title + "</title>" + body);
}

HttpResponse HttpResponse::text(QByteArray body)
{
    return {200, {{"Content-Type", "text/plain; charset=utf-8"}}, std::move(body)};
}

HttpResponse HttpResponse::redirect(const QByteArray &location, int status)
{
    // The empty body makes send() add "Content-Length: 0", so the client knows the response is
    // complete while the connection stays open.
    return {status, {{"Location", location}}, {}};
}

HttpResponse HttpResponse::hanging()
{
    HttpResponse response;
    response.hang = true;
    return response;
}

HttpResponse HttpResponse::dropped()
{
    HttpResponse response;
    response.drop = true;
    return response;
}

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

LocalHttpServer::LocalHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    start();
}

LocalHttpServer::LocalHttpServer(const QString &loopbackAddress, QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_address(loopbackAddress)
{
    start();
}

LocalHttpServer::LocalHttpServer(const QSslConfiguration &tls, QObject *parent)
    : QObject(parent)
    , m_tls(true)
{
    auto *server = new QSslServer(this);
    server->setSslConfiguration(tls);
    // Must be set before start(), which connects to m_server and listens through it.
    m_server = server;
    start();
}

void LocalHttpServer::start()
{
    m_clock.start();
    // For TLS, a connection is pending once its handshake is done.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this,
        &LocalHttpServer::acceptConnections);
    m_server->listen(QHostAddress(m_address), 0);
}

// Only the signal links to this object are cut here. The sockets go with m_server in the QObject
// destructor, after m_connections has been destroyed.
LocalHttpServer::~LocalHttpServer()
{
    // Sockets are children of the server object; close them before the maps go.
    for (QTcpSocket *socket : m_connections.keys())
        socket->disconnect(this);
}

bool LocalHttpServer::isListening() const
{
    return m_server->isListening();
}

quint16 LocalHttpServer::port() const
{
    return m_server->serverPort();
}

QString LocalHttpServer::origin() const
{
    return (m_tls ? QStringLiteral("https://%1:%2") : QStringLiteral("http://%1:%2"))
        .arg(m_address)
        .arg(port());
}

QUrl LocalHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(origin() + pathAndQuery);
}

void LocalHttpServer::route(const QByteArray &path, HttpResponse response)
{
    // The lambda owns the response and returns a copy each time, so a route can answer repeatedly.
    // A second route for the same path replaces the first.
    m_routes.insert(
        path, [response = std::move(response)](const RecordedRequest &) { return response; });
}

void LocalHttpServer::route(const QByteArray &path, HttpHandler handler)
{
    m_routes.insert(path, std::move(handler));
}

QList<RecordedRequest> LocalHttpServer::requestsFor(QByteArrayView path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

qsizetype LocalHttpServer::countFor(QByteArrayView path) const
{
    return requestsFor(path).size();
}

void LocalHttpServer::clearLog()
{
    // Open connections are left alone, so a later request on a kept-alive one is logged while
    // connectionCount() stays at 0.
    m_requests.clear();
    m_connectionCount = 0;
}

std::optional<RecordedRequest> LocalHttpServer::waitForRequest(
    QByteArrayView path, int count, int timeoutMs)
{
    // Requests already logged since the last clearLog() count too, so this may return at once.
    // `count` must be at least 1, since it becomes the index count - 1.
    if (!spinUntil([&] { return countFor(path) >= count; }, timeoutMs))
        return std::nullopt;
    return requestsFor(path).at(count - 1);
}

void LocalHttpServer::releaseHanging()
{
    // The QPointer is null for a socket whose client left earlier and which has since been
    // deleted.
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_hanging)) {
        if (socket)
            socket->abort();
    }
    m_hanging.clear();
}

void LocalHttpServer::acceptConnections()
{
    // Takes everything that is waiting; a signal whose connection was already taken here gets null
    // and does nothing.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_connectionCount;
        m_connections.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // The socket is still emitting this signal, so it is deleted later and not on the spot.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void LocalHttpServer::readFrom(QTcpSocket *socket)
{
    auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    QByteArray &buffer = found->buffer;
    buffer += socket->readAll();
    // Several requests may arrive on one kept-alive connection.
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        // A partial head stays in the buffer until the next readyRead.
        if (headEnd < 0)
            return;
        RecordedRequest request;
        if (!parseHead(buffer.left(headEnd), request)) {
            socket->abort();
            return;
        }
        const qsizetype bodyLength = request.header("Content-Length").toLongLong();
        const qsizetype bodyStart = headEnd + 4;
        // With the head ending at 40 and a Content-Length of 5, the body starts at 44 and 49 bytes
        // are needed; at 47 this waits, and the head is parsed again next time. A missing
        // Content-Length reads as 0.
        if (buffer.size() < bodyStart + bodyLength)
            return;
        request.body = buffer.mid(bodyStart, bodyLength);
        // What remains is the start of the next request, if one has followed.
        buffer.remove(0, bodyStart + bodyLength);
        request.receivedMs = m_clock.elapsed();
        // Logging and the signal come before the answer, so a route's handler already finds its
        // own request in the log.
        if (m_logFavicon || request.path != "/favicon.ico") {
            m_requests.append(request);
            Q_EMIT requestReceived(request);
        }
        answer(socket, request);
        // A dropped response aborts the socket, whose disconnected handler removes the map entry
        // at once, and `buffer` refers into that entry.
        if (!m_connections.contains(socket))
            return;
    }
}

void LocalHttpServer::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    const auto route = m_routes.constFind(request.path);
    const HttpResponse response = route != m_routes.cend()
        ? (*route)(request)
        : HttpResponse{404, {{"Content-Type", "text/plain"}}, "not found"};
    // Checked first, so a hanging response ignores its drop flag and delay.
    if (response.hang) {
        m_hanging.append(socket);
        return;
    }
    if (response.drop) {
        socket->abort();
        return;
    }
    const bool headOnly = request.method == "HEAD";
    if (response.delayMs > 0) {
        // With the socket as context, the timer does not fire once the socket is deleted. The
        // response is copied because the local one is gone by then.
        QTimer::singleShot(response.delayMs, socket,
            [socket, response, headOnly] { send(socket, response, headOnly); });
        return;
    }
    send(socket, response, headOnly);
}

void LocalHttpServer::send(QTcpSocket *socket, const HttpResponse &response, bool headOnly)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + reasonPhrase(response.status) + "\r\n";
    for (const auto &[key, value] : response.headers)
        out += key + ": " + value + "\r\n";
    // A length set by the route is sent as it is, even if it differs from the body's size.
    if (!hasHeader(response.headers, "Content-Length"))
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "\r\n";
    // HEAD gets the same headers, including the length of the body it leaves out.
    if (!headOnly)
        out += response.body;
    socket->write(out);
}

} // namespace tarnel::testing
