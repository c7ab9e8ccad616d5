#include "service/page_probe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace tarnel::service {

namespace {

using namespace Qt::StringLiterals;

// As many redirects as the engine follows.
constexpr int maximumRedirects = 20;

proof::ProbeFailure failureOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return proof::ProbeFailure::none;
    case QNetworkReply::HostNotFoundError:
        return proof::ProbeFailure::hostNotFound;
    case QNetworkReply::ConnectionRefusedError:
        return proof::ProbeFailure::refused;
    case QNetworkReply::SslHandshakeFailedError:
        return proof::ProbeFailure::tls;
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return proof::ProbeFailure::timedOut;
    // The range holds the content errors, such as ContentNotFoundError. Server errors lie above
    // it, but probe looks at the status first and comes here only without one.
    default:
        // An error status still brought an answer.
        return error >= QNetworkReply::ContentAccessDenied
                && error < QNetworkReply::ProtocolUnknownError
            ? proof::ProbeFailure::none
            : proof::ProbeFailure::network;
    }
}

// Separate pairs "DENY" and "SAMEORIGIN" give "DENY,SAMEORIGIN"; an absent header gives an empty
// array.
QByteArray joinedHeader(const QNetworkReply &reply, const QByteArray &name)
{
    QByteArrayList values;
    for (const QNetworkReply::RawHeaderPair &header : reply.rawHeaderPairs()) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            values.append(header.second);
    }
    return values.join(',');
}

bool isSecure(const QUrl &address)
{
    return address.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0;
}

int portOf(const QUrl &address)
{
    return address.port(isSecure(address) ? 443 : 80);
}

// The Host header as the engine sends it for `address`.
QByteArray hostHeader(const QUrl &address)
{
    QByteArray host = address.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = address.port();
    if (port >= 0 && port != (isSecure(address) ? 443 : 80))
        host += ':' + QByteArray::number(port);
    return host;
}

// One page asked again: its requests, one a redirect, and its one answer.
// A child of the PageProbe, so that it goes, unanswered, with it.
class Probe final : public QObject {
public:
    struct Limits {
        qsizetype largestBody = 0; // 0: the head alone
        int redirects = maximumRedirects;
    };

    Probe(QNetworkAccessManager &network, const HostRules &rules, const ClientHeaders &headers,
        HostSpacing *spacing, int timeoutMs, Limits limits,
        std::function<void(proof::ProbeResult)> done, QObject *parent)
        : QObject(parent)
        , m_network(network)
        , m_rules(rules)
        , m_headers(headers)
        , m_spacing(spacing)
        , m_timeoutMs(timeoutMs)
        , m_limits(limits)
        , m_done(std::move(done))
    {
    }

    // Once the host is free by the spacing, and clear of the walks' next pages.
    void ask(const QUrl &address);

private:
    void send(const QUrl &address);
    void noteSent(const QUrl &address)
    {
        if (m_spacing)
            m_spacing->noteRequest(address.host(QUrl::FullyEncoded).toStdString());
    }

    void take(QNetworkReply *reply);
    void finish(proof::ProbeResult result);

    QNetworkAccessManager &m_network;
    const HostRules &m_rules;
    ClientHeaders m_headers;
    HostSpacing *m_spacing;
    int m_timeoutMs;
    Limits m_limits;
    bool m_timing = false;
    std::function<void(proof::ProbeResult)> m_done;
    QByteArray m_body;
    QPointer<QNetworkReply> m_reply;
    QUrl m_address; // of the request under way, as the page had it
    int m_redirects = 0;
    bool m_answered = false;
};

void Probe::ask(const QUrl &address)
{
    if (m_spacing) {
        // Held from now until the request has gone out (noteSent): the next
        // request to the host is spaced from the moment this one left.
        if (const auto wait
            = m_spacing->takeClearOfWalks(address.host(QUrl::FullyEncoded).toStdString())) {
            QTimer::singleShot(int(wait->count()), this, [this, address] { ask(address); });
            return;
        }
    }
    if (!std::exchange(m_timing, true)) {
        QTimer::singleShot(m_timeoutMs, this, [this] {
            finish({.failure = proof::ProbeFailure::timedOut, .error = "no answer in time"});
        });
    }
    send(address);
}

void Probe::send(const QUrl &address)
{
    m_address = address;
    const HostRoute route = m_rules.route(address.host(QUrl::FullyEncoded), portOf(address));
    if (route.kind == HostRoute::Kind::notFound) {
        noteSent(address);
        finish({.failure = proof::ProbeFailure::hostNotFound,
            .error = u"Host %1 not found"_s.arg(address.host()).toStdString()});
        return;
    }
    QNetworkRequest request;
    QUrl target = address;
    if (route.kind == HostRoute::Kind::mapped) {
        target.setHost(route.host);
        target.setPort(route.port);
        request.setRawHeader("Host", hostHeader(address));
        // The server name sent and the certificate's name checked are the page's own.
        request.setPeerVerifyName(address.host(QUrl::FullyEncoded));
        // HTTP/2 names the host by the address connected to, not by the Host header.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    }
    request.setUrl(target);
    // A site that answers browsers alone answers the engine's words.
    if (!m_headers.userAgent.isEmpty())
        request.setHeader(
            QNetworkRequest::UserAgentHeader, QString::fromLatin1(m_headers.userAgent));
    if (!m_headers.acceptLanguage.isEmpty())
        request.setRawHeader("Accept-Language", m_headers.acceptLanguage);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Redirects are followed here, each through the rules again.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_network.get(request);
    m_reply = reply;
    // Sent, or failed before it could be: either way the host's hold ends.
    connect(reply, &QNetworkReply::requestSent, this, [this, address] { noteSent(address); });
    connect(reply, &QNetworkReply::finished, this, [this, address] { noteSent(address); });
    // The head of the final answer is enough; its body is not waited for.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { take(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { take(reply); });
}

void Probe::take(QNetworkReply *reply)
{
    if (m_answered || reply != m_reply)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) {
        // Raw: Qt's parsed header drops a relative address.
        const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"));
        const QUrl next = m_address.resolved(location);
        const bool followed = location.isValid() && !location.isEmpty()
            && (next.scheme() == u"http"_s || next.scheme() == u"https"_s)
            && !(isSecure(m_address) && !isSecure(next));
        if (followed && m_redirects < m_limits.redirects) {
            ++m_redirects;
            m_reply = nullptr;
            if (!reply->isFinished() && reply->error() == QNetworkReply::NoError)
                reply->abort();
            reply->deleteLater();
            ask(next);
            return;
        }
        // Not followed, as the engine would not: this answer is the last.
        if (!reply->isFinished())
            return;
    } else if (m_limits.largestBody > 0) {
        m_body += reply->read(m_limits.largestBody - m_body.size());
        if (!reply->isFinished() && m_body.size() < m_limits.largestBody)
            return;
    }
    proof::ProbeResult result;
    result.tooManyRedirects = status >= 300 && status < 400 && m_redirects >= m_limits.redirects;
    result.body = m_body.toStdString();
    result.failure = status > 0 ? proof::ProbeFailure::none : failureOf(reply->error());
    result.status = status;
    result.frameOptions = joinedHeader(*reply, "X-Frame-Options").toStdString();
    result.contentSecurityPolicy = joinedHeader(*reply, "Content-Security-Policy").toStdString();
    // Qt joins repeated headers with ", ", so that "googlebot: noindex"
    // before a plain "nofollow" reads as one value, both for googlebot.
    for (const QNetworkReply::RawHeaderPair &header : reply->rawHeaderPairs()) {
        if (header.first.compare("X-Robots-Tag", Qt::CaseInsensitive) == 0)
            result.robotsTags.push_back(header.second.toStdString());
    }
    result.challenge = joinedHeader(*reply, "cf-mitigated").toLower().contains("challenge");
    if (result.failure != proof::ProbeFailure::none)
        result.error = reply->errorString().toStdString();
    finish(std::move(result));
}

void Probe::finish(proof::ProbeResult result)
{
    if (std::exchange(m_answered, true))
        return;
    if (QNetworkReply *reply = m_reply.data()) {
        m_reply = nullptr;
        // An HTTP error status has its error on the way (a queued event):
        // aborting now would report a second one, as a warning of Qt's own.
        // Deleting the reply ends its request all the same.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!reply->isFinished() && reply->error() == QNetworkReply::NoError && status < 400)
            reply->abort();
        reply->deleteLater();
    }
    deleteLater();
    m_done(std::move(result));
}

} // namespace

PageProbe::PageProbe(QObject *parent)
    : PageProbe(HostRules::ofThisProcess(), parent)
{
}

PageProbe::PageProbe(HostRules rules, QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_rules(std::move(rules))
{
    m_network->setCookieJar(nullptr);
}

PageProbe::~PageProbe()
{
    // The probes first, so that no reply the manager takes with it reaches one.
    const QObjectList probes = children();
    for (QObject *probe : probes) {
        if (probe != m_network)
            delete probe;
    }
}

void PageProbe::probe(
    const QUrl &address, int timeoutMs, std::function<void(proof::ProbeResult)> done)
{
    auto *probe = new Probe(
        *m_network, m_rules, m_headers, m_spacing, timeoutMs, {}, std::move(done), this);
    probe->ask(address);
}

void PageProbe::fetch(const QUrl &address, int timeoutMs, qsizetype largestBody, int redirects,
    std::function<void(proof::ProbeResult)> done)
{
    auto *probe = new Probe(*m_network, m_rules, m_headers, m_spacing, timeoutMs,
        {.largestBody = std::max<qsizetype>(1, largestBody), .redirects = redirects},
        std::move(done), this);
    probe->ask(address);
}

} // namespace tarnel::service
