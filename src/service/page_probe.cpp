#include "service/page_probe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace tarnel::service {

namespace {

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
    default:
        // An error status still brought an answer.
        return error >= QNetworkReply::ContentAccessDenied
                && error < QNetworkReply::ProtocolUnknownError
            ? proof::ProbeFailure::none
            : proof::ProbeFailure::network;
    }
}

QByteArray joinedHeader(const QNetworkReply &reply, const QByteArray &name)
{
    QByteArrayList values;
    for (const QNetworkReply::RawHeaderPair &header : reply.rawHeaderPairs()) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            values.append(header.second);
    }
    return values.join(',');
}

} // namespace

PageProbe::PageProbe(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    m_network->setCookieJar(nullptr);
}

void PageProbe::probe(
    const QUrl &address, int timeoutMs, std::function<void(proof::ProbeResult)> done)
{
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = m_network->get(request);

    auto answered = std::make_shared<bool>(false);
    auto finish = [reply, answered, done = std::move(done)](bool timedOut) {
        if (*answered)
            return;
        *answered = true;
        proof::ProbeResult result;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.failure = timedOut ? proof::ProbeFailure::timedOut
            : status > 0          ? proof::ProbeFailure::none
                                  : failureOf(reply->error());
        result.status = status;
        result.frameOptions = joinedHeader(*reply, "X-Frame-Options").toStdString();
        result.contentSecurityPolicy
            = joinedHeader(*reply, "Content-Security-Policy").toStdString();
        // Qt joins repeated headers with ", ", so that "googlebot: noindex"
        // before a plain "nofollow" reads as one value, both for googlebot.
        for (const QNetworkReply::RawHeaderPair &header : reply->rawHeaderPairs()) {
            if (header.first.compare("X-Robots-Tag", Qt::CaseInsensitive) == 0)
                result.robotsTags.push_back(header.second.toStdString());
        }
        if (result.failure != proof::ProbeFailure::none)
            result.error = reply->errorString().toStdString();
        reply->abort();
        reply->deleteLater();
        done(std::move(result));
    };
    // The head of the final answer is enough; its body is not waited for.
    connect(reply, &QNetworkReply::readyRead, this, [reply, finish] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 300 || status >= 400)
            finish(false);
    });
    connect(reply, &QNetworkReply::finished, this, [finish] { finish(false); });
    QTimer::singleShot(timeoutMs, reply, [finish] { finish(true); });
}

} // namespace tarnel::service
