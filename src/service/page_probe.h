// Asks for a query page's address once more, from the program itself, when
// the frame showed nothing that could be observed: the answer (or its
// failure) tells why. For a page it did observe, the answer's head tells its
// status and its X-Robots-Tag, which the frame cannot read. No cookies go out or are kept,
// redirects are followed as the frame would, and only the answer's head is read.
//
// The requests follow the engine's host rules (HostRules): a host the rules
// map is connected to where they map it, with the Host header, and over TLS
// the server name and the certificate check, of the address as the page had
// it; a host they refuse is not found, and no name is looked up for it.
// They go as the engine's own: its user agent and Accept-Language.
#pragma once

#include "proof/observation.h"
#include "service/host_rules.h"
#include "service/host_spacing.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace tarnel::service {

// Headers the engine sends with every request, as plain values
// (QWebEngineProfile::httpUserAgent and httpAcceptLanguage).
struct ClientHeaders {
    QByteArray userAgent = {};
    QByteArray acceptLanguage = {};
};

class PageProbe final : public QObject {
    Q_OBJECT
public:
    // With the host rules the engine of this process is given.
    explicit PageProbe(QObject *parent = nullptr);
    explicit PageProbe(HostRules rules, QObject *parent = nullptr);
    ~PageProbe() override;

    // Calls `done` once, on this thread, with what came within `timeoutMs`;
    // not at all when this probe is destroyed first.
    // The time given starts as its first request goes out.
    void probe(const QUrl &address, int timeoutMs, std::function<void(proof::ProbeResult)> done);
    // The same for a file whose body is wanted too (robots.txt): at most
    // `largestBody` bytes of it are read, and at most `redirects` redirects followed.
    void fetch(const QUrl &address, int timeoutMs, qsizetype largestBody, int redirects,
        std::function<void(proof::ProbeResult)> done);

    // For the requests from now on; empty values leave Qt's own.
    void setClientHeaders(const ClientHeaders &headers) { m_headers = headers; }

    // Each request waits until its host is free by the spacing and clear of
    // the walks' next pages (HostSpacing::takeClearOfWalks), and counts for it.
    void setHostSpacing(HostSpacing *spacing) { m_spacing = spacing; }

private:
    QNetworkAccessManager *m_network;
    HostRules m_rules;
    ClientHeaders m_headers;
    HostSpacing *m_spacing = nullptr;
};

} // namespace tarnel::service
