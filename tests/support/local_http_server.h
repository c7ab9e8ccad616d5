// A small HTTP/1.1 server on 127.0.0.1 for tests that drive the real engine.
//
// It records every request exactly as it arrived (the raw request line, the
// headers, the body and when it came), and answers from canned routes keyed
// by path. It runs on the thread that creates it, so waiting for a request
// spins the event loop.
//
// Hand-written on QTcpServer rather than QHttpServer: the tests compare the
// request line byte for byte (how a typed text was percent-encoded), and
// QHttpServer hands over only the parsed, normalised URL.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QSslConfiguration;
class QTcpServer;
class QTcpSocket;

namespace tarnel::testing {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpResponse {
    int status = 200;
    HttpHeaders headers = {}; // Content-Length is added by the server
    QByteArray body = {};
    int delayMs = 0; // wait this long before answering
    bool hang = false; // never answer; the connection stays open
    bool drop = false; // close the connection instead of answering

    static HttpResponse html(QByteArray body);
    // An HTML page with that title and body.
    static HttpResponse titled(const QByteArray &title, const QByteArray &body = {});
    static HttpResponse text(QByteArray body);
    static HttpResponse redirect(const QByteArray &location, int status = 302);
    static HttpResponse hanging();
    static HttpResponse dropped();
};

struct RecordedRequest {
    QByteArray requestLine; // exactly as received, without the line break
    QByteArray method;
    QByteArray target; // the request target, e.g. /a?b=c
    QByteArray path; // the target up to '?'
    QByteArray query; // after '?', without it; empty when absent
    HttpHeaders headers;
    QByteArray body = {};
    qint64 receivedMs = 0; // since the server started

    // The first header of that name (case-insensitive), or empty.
    QByteArray header(QByteArrayView name) const;
    // Sent by the engine, not by the program's own request of a page again,
    // which follows the same host rules and takes the engine's user agent
    // too, but sends no Accept header as the engine does.
    bool fromEngine() const
    {
        return header("User-Agent").contains("QtWebEngine") && !header("Accept").isEmpty();
    }
};

using HttpHandler = std::function<HttpResponse(const RecordedRequest &)>;

class LocalHttpServer final : public QObject {
    Q_OBJECT
public:
    // Listens on 127.0.0.1 with a port chosen by the system.
    explicit LocalHttpServer(QObject *parent = nullptr);
    // The same on another loopback address (127.0.0.2, say): a site of its
    // own to the engine, whatever the port.
    explicit LocalHttpServer(const QString &loopbackAddress, QObject *parent = nullptr);
    // The same over TLS (https), with this certificate and key.
    explicit LocalHttpServer(const QSslConfiguration &tls, QObject *parent = nullptr);
    ~LocalHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http://<address>:<port>", or https for the TLS variant
    QString origin() const;
    // The origin followed by `pathAndQuery`, which must start with '/'.
    QUrl url(const QString &pathAndQuery) const;

    // Answers requests for exactly this path (any query) with `response`.
    void route(const QByteArray &path, HttpResponse response);
    void route(const QByteArray &path, HttpHandler handler);
    // Paths without a route get 404 Not Found.

    // Requests for /favicon.ico, which the engine sends on its own after a
    // page, are answered but left out of the log unless this is turned off.
    void setLogFavicon(bool log) { m_logFavicon = log; }

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsFor(QByteArrayView path) const;
    qsizetype countFor(QByteArrayView path) const;
    // TCP connections accepted so far, whether or not a request came.
    int connectionCount() const { return m_connectionCount; }
    void clearLog();

    // Spins the event loop until the `count`-th request for `path` has
    // arrived or the timeout passes; returns that request.
    std::optional<RecordedRequest> waitForRequest(
        QByteArrayView path, int count = 1, int timeoutMs = 10000);

    // Drops every connection held open by a hanging route.
    void releaseHanging();

Q_SIGNALS:
    void requestReceived(const tarnel::testing::RecordedRequest &request);

private:
    struct Connection {
        QByteArray buffer;
    };

    void start();
    void acceptConnections();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);
    static void send(QTcpSocket *socket, const HttpResponse &response, bool headOnly);

    QTcpServer *m_server;
    bool m_tls = false;
    QString m_address = QStringLiteral("127.0.0.1");
    QElapsedTimer m_clock;
    QHash<QByteArray, HttpHandler> m_routes;
    QHash<QTcpSocket *, Connection> m_connections;
    QList<QPointer<QTcpSocket>> m_hanging;
    QList<RecordedRequest> m_requests;
    int m_connectionCount = 0;
    bool m_logFavicon = false;
};

} // namespace tarnel::testing
