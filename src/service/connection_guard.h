// The door of the built-in server. Any local process of any user can reach
// the port, so every connection is held to limits before the HTTP server
// sees it: the guard accepts, counts and times connections, reads each
// request's head (request line and headers) within its limits, asks the
// server's check what that request may carry, and only then hands the
// connection on (as a pending connection of this QTcpServer, which the HTTP
// server is bound to). A body is read only where the check allows one, and
// only up to its size; the HTTP server never buffers more.
//
// One request a connection: the server closes each after its answer, and
// anything a client sends after a handed-on request closes the connection.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>

#include <functional>
#include <utility>

class QTcpSocket;

namespace tarnel::service {

struct ServerLimits {
    qsizetype headBytes = 8 * 1024; // the request line and the headers
    qsizetype headerCount = 64;
    int connections = 32; // at once; a new one closes the oldest
    int headTimeoutMs = 3000; // from the connection to the head's end
    int lifetimeMs = 10000; // from the connection to its close, the answer read
    // All answers not yet taken by their clients, together.
    qint64 answerBytes = 2 * 1024 * 1024;
    // After a refusal, what the client still sends is read and dropped, up to
    // this much for this long, so that it reads the answer rather than a reset.
    qint64 drainBytes = 1024 * 1024;
    int drainMs = 1000;
};

struct RequestHead {
    QByteArray method;
    QByteArray target; // origin form: "/path?query"
    QByteArray version; // "HTTP/1.0" or "HTTP/1.1"
    QList<std::pair<QByteArray, QByteArray>> headers; // as sent, values trimmed

    // The target up to its query; all of it when it has none.
    QByteArray path() const
    {
        const qsizetype query = target.indexOf('?');
        return query < 0 ? target : target.left(query);
    }
    // Every value of the header `name` (case-insensitive).
    QList<QByteArray> values(QByteArrayView name) const;
};

// What the server allows a request: refused with `status` (non-zero), or let
// through with a body of at most `bodyBytes` (0: none).
struct Admission {
    int status = 0;
    qint64 bodyBytes = 0;
};

class ConnectionGuard final : public QTcpServer {
    Q_OBJECT
public:
    using Check = std::function<Admission(const RequestHead &)>;

    // `largestBody`: the most any request may carry, which bounds what a
    // connection buffers.
    ConnectionGuard(
        ServerLimits limits, qint64 largestBody, Check check, QObject *parent = nullptr);

    const ServerLimits &limits() const { return m_limits; }
    // Connections open now, handed on or not.
    int openConnections() const { return int(m_open.size()); }
    // Answer bytes that open connections have not yet sent.
    qint64 unsentBytes() const;
    // True, once, for a connection that was handed on with its request: the
    // HTTP server answers that request and no other.
    bool takeRequest(QTcpSocket *socket);

    // Parses a complete head (up to and without its blank line); a status of
    // 400 or 431 when it is malformed or past the limits.
    static Admission parseHead(QByteArrayView head, const ServerLimits &limits, RequestHead *into);

protected:
    void incomingConnection(qintptr handle) override;

private:
    // draining: refused, the answer going or gone, the rest of the input dropped.
    enum class Stage { head, handingOn, handedOn, answered, draining, closing };

    void readHead(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, int status);
    void drain(QTcpSocket *socket);
    void handOn(QTcpSocket *socket);
    void close(QTcpSocket *socket);
    void forget(QObject *socket);

    ServerLimits m_limits;
    qint64 m_largestBody;
    Check m_check;
    QList<QTcpSocket *> m_open; // oldest first
    QHash<QObject *, Stage> m_stages;
    QHash<QObject *, qint64> m_drained; // bytes dropped, of each connection that drains
};

} // namespace tarnel::service
