#include "service/connection_guard.h"

#include "service/socket_shutdown.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace tarnel::service {

namespace {

constexpr QByteArrayView headEnd = "\r\n\r\n";

// Blanks are not in the set, so "Host" passes and "Host " fails; parseHead relies on this to
// refuse blanks around a header's name.
bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// Visible characters, blanks and tabs; no other control character.
bool isFieldText(QByteArrayView text)
{
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 would be negative and count as a control
        // character; as unsigned it is 195 and passes.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7F)
            return false;
    }
    return true;
}

QByteArray statusLine(int status)
{
    const char *reason = "Bad Request";
    switch (status) {
    case 411:
        reason = "Length Required";
        break;
    case 413:
        reason = "Content Too Large";
        break;
    case 421:
        reason = "Misdirected Request";
        break;
    case 431:
        reason = "Request Header Fields Too Large";
        break;
    case 503:
        reason = "Service Unavailable";
        break;
    default:
        break;
    }
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
}

} // namespace

// Keeps duplicates, in the order sent, so that readHead can tell a repeated Content-Length from a
// single one.
QList<QByteArray> RequestHead::values(QByteArrayView name) const
{
    QList<QByteArray> found;
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            found.append(value);
    }
    return found;
}

ConnectionGuard::ConnectionGuard(
    ServerLimits limits, qint64 largestBody, Check check, QObject *parent)
    : QTcpServer(parent)
    , m_limits(limits)
    , m_largestBody(largestBody)
    , m_check(std::move(check))
{
}

qint64 ConnectionGuard::unsentBytes() const
{
    qint64 unsent = 0;
    for (const QTcpSocket *socket : m_open)
        unsent += socket->bytesToWrite();
    return unsent;
}

// Status 0 means accepted. A refusal may leave `into` partly filled, so use it only after status
// 0.
Admission ConnectionGuard::parseHead(
    QByteArrayView head, const ServerLimits &limits, RequestHead *into)
{
    // Strictly one form, so that this reading and the HTTP server's agree:
    // CRLF line ends, no folded lines, no blanks around a header's name.
    const QList<QByteArray> lines = head.toByteArray().split('\n');
    for (const QByteArray &line : lines) {
        // Only the last line may lack its CR, because the head comes without its closing blank
        // line. It is recognised by address, as an earlier line could have the same text.
        if (!line.endsWith('\r') && &line != &lines.back())
            return {.status = 400};
    }
    const auto withoutCr = [](QByteArray line) {
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    };
    const QList<QByteArray> request = withoutCr(lines.front()).split(' ');
    // Splitting at single blanks makes a doubled one visible: "GET  / HTTP/1.1" gives four parts
    // and is refused.
    if (request.size() != 3 || !isToken(request.at(0)) || !request.at(1).startsWith('/')
        || !isFieldText(request.at(1)) || request.at(1).contains(' ')
        || (request.at(2) != "HTTP/1.1" && request.at(2) != "HTTP/1.0"))
        return {.status = 400};
    // The request line is not counted: with a limit of 64, 65 lines pass and 66 give 431.
    if (lines.size() - 1 > limits.headerCount)
        return {.status = 431};
    into->method = request.at(0);
    into->target = request.at(1);
    into->version = request.at(2);
    into->headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = withoutCr(lines.at(i));
        const qsizetype colon = line.indexOf(':');
        // Covers a missing colon (-1) and an empty name (0). A folded line fails too, since it
        // begins with a blank or tab.
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon)))
            return {.status = 400};
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (!isFieldText(value))
            return {.status = 400};
        into->headers.append({line.left(colon), value});
    }
    return {};
}

void ConnectionGuard::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // A flood of connections closes the oldest first: a real client's
    // connection lasts milliseconds, a hostile one's as long as it may.
    while (m_open.size() >= qMax(1, m_limits.connections))
        close(m_open.takeFirst());
    m_open.append(socket);
    m_stages.insert(socket, Stage::head);
    socket->setReadBufferSize(m_limits.headBytes + headEnd.size() + m_largestBody);

    connect(socket, &QObject::destroyed, this, &ConnectionGuard::forget);
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
        // Until it is handed on, the socket is the guard's own.
        const Stage stage = m_stages.value(socket, Stage::closing);
        if (stage == Stage::head || stage == Stage::draining || stage == Stage::closing)
            socket->deleteLater();
        forget(socket);
    });
    connect(socket, &QIODevice::readyRead, this, [this, socket] { readHead(socket); });
    QTimer::singleShot(m_limits.headTimeoutMs, socket, [this, socket] {
        if (m_stages.value(socket, Stage::closing) == Stage::head)
            close(socket);
    });
    QTimer::singleShot(m_limits.lifetimeMs, socket, [this, socket] { close(socket); });
    readHead(socket);
}

void ConnectionGuard::readHead(QTcpSocket *socket)
{
    const Stage stage = m_stages.value(socket, Stage::closing);
    if (stage == Stage::handingOn)
        return; // the HTTP server's turn
    if (stage == Stage::draining) {
        drain(socket);
        return;
    }
    if (stage == Stage::handedOn || stage == Stage::answered) {
        // A second request, or a body nobody asked for: closed once the HTTP
        // server is done with this call.
        m_stages[socket] = Stage::closing;
        QMetaObject::invokeMethod(
            this,
            [this, later = QPointer<QTcpSocket>(socket)] {
                if (later)
                    close(later);
            },
            Qt::QueuedConnection);
        return;
    }
    if (stage != Stage::head)
        return;

    const QByteArray seen = socket->peek(socket->bytesAvailable());
    qsizetype end = seen.indexOf(headEnd);
    if (end < 0) {
        // Bare line feeds are not this server's form.
        if (seen.contains("\n\n") || seen.contains("\n\r\n"))
            refuse(socket, 400);
        else if (seen.size() > m_limits.headBytes)
            refuse(socket, 431);
        return;
    }
    if (end > m_limits.headBytes) {
        refuse(socket, 431);
        return;
    }

    RequestHead head;
    Admission admission = parseHead(QByteArrayView(seen).first(end), m_limits, &head);
    if (admission.status == 0)
        admission = m_check(head);
    if (admission.status != 0) {
        refuse(socket, admission.status);
        return;
    }
    // A body only where the check allows one, of a length told in advance.
    if (!head.values("Transfer-Encoding").isEmpty()) {
        refuse(socket, admission.bodyBytes > 0 ? 411 : 413);
        return;
    }
    const QList<QByteArray> lengths = head.values("Content-Length");
    qint64 body = 0;
    if (lengths.size() > 1) {
        refuse(socket, 400);
        return;
    }
    if (!lengths.isEmpty()) {
        bool ok = false;
        body = lengths.front().toLongLong(&ok);
        const bool digits = std::all_of(lengths.front().begin(), lengths.front().end(),
            [](char c) { return c >= '0' && c <= '9'; });
        if (!ok || !digits) {
            refuse(socket, 400);
            return;
        }
    }
    if (body > admission.bodyBytes || body > m_largestBody) {
        refuse(socket, 413);
        return;
    }
    const qsizetype whole = end + headEnd.size() + body;
    if (seen.size() < whole)
        return; // the rest of the body is on its way
    if (seen.size() > whole) {
        refuse(socket, 400); // one request a connection
        return;
    }
    m_stages[socket] = Stage::handingOn;
    handOn(socket);
}

void ConnectionGuard::refuse(QTcpSocket *socket, int status)
{
    // Closed with input unread, the connection would be reset, and the
    // client could lose the answer: the sending side closes once the answer
    // is out, and the rest is read and dropped until the client closes too.
    m_stages[socket] = Stage::draining;
    m_drained.insert(socket, 0);
    socket->write(statusLine(status) + "Content-Length: 0\r\nConnection: close\r\n\r\n");
    const auto closeSending = [socket] {
        if (socket->bytesToWrite() == 0)
            shutdownSending(socket->socketDescriptor());
    };
    connect(socket, &QIODevice::bytesWritten, this, closeSending);
    socket->flush();
    closeSending();
    QTimer::singleShot(m_limits.drainMs, socket, [this, socket] { close(socket); });
    drain(socket);
}

void ConnectionGuard::drain(QTcpSocket *socket)
{
    qint64 &drained = m_drained[socket];
    drained += socket->skip(socket->bytesAvailable());
    if (drained > m_limits.drainBytes)
        close(socket);
}

void ConnectionGuard::handOn(QTcpSocket *socket)
{
    // Announced at once (pendingConnectionAvailable) to the HTTP server, which
    // reads on readyRead; what it is to read came already.
    addPendingConnection(socket);
    Q_EMIT socket->readyRead();
    // Looked up afresh, because the reader may have answered or closed the socket during the emit.
    // Overwriting `answered` with `handedOn` would let takeRequest succeed twice.
    const auto stage = m_stages.find(socket);
    if (stage != m_stages.end() && *stage == Stage::handingOn)
        *stage = Stage::handedOn;
}

bool ConnectionGuard::takeRequest(QTcpSocket *socket)
{
    // handingOn counts as well, since the HTTP server may take the request while handOn is still
    // emitting.
    const auto stage = m_stages.find(socket);
    if (stage == m_stages.end() || (*stage != Stage::handingOn && *stage != Stage::handedOn))
        return false;
    *stage = Stage::answered;
    return true;
}

void ConnectionGuard::close(QTcpSocket *socket)
{
    if (!m_stages.contains(socket))
        return; // gone already
    // Must come before abort, which can emit disconnected at once; that handler reads the stage
    // and then forgets the socket. abort drops unsent bytes.
    m_stages[socket] = Stage::closing;
    m_open.removeOne(socket);
    socket->abort();
    socket->deleteLater();
}

void ConnectionGuard::forget(QObject *socket)
{
    m_stages.remove(socket);
    m_drained.remove(socket);
    m_open.removeOne(static_cast<QTcpSocket *>(socket));
}

} // namespace tarnel::service
