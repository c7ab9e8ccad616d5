#include "service/network_check.h"

#include "service/service_log.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace tarnel::service {

namespace {

using namespace Qt::StringLiterals;

// One check: its sockets and its one answer. A child of the NetworkCheck,
// so that it goes, unanswered, with it.
class Attempt final : public QObject {
public:
    Attempt(int timeoutMs, std::function<void(bool)> done, QObject *parent)
        : QObject(parent)
        , m_done(std::move(done))
    {
        QTimer::singleShot(timeoutMs, this, [this] { finish(false); });
    }

    void connectTo(const QString &host, quint16 port)
    {
        auto *socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::connected, this, [this] { finish(true); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
            qCDebug(serviceLog).noquote() << "network check:" << socket->errorString();
            failOne();
        });
        socket->connectToHost(host, port);
    }

    // One of those expected did not connect.
    void failOne()
    {
        if (--m_pending <= 0)
            finish(false);
    }

    void expect(int count) { m_pending += count; }

private:
    void finish(bool reached)
    {
        if (std::exchange(m_answered, true))
            return;
        deleteLater();
        m_done(reached);
    }

    std::function<void(bool)> m_done;
    int m_pending = 0;
    bool m_answered = false;
};

} // namespace

NetworkCheck::NetworkCheck(QObject *parent)
    : NetworkCheck(HostRules::ofThisProcess(), parent)
{
}

NetworkCheck::NetworkCheck(HostRules rules, QObject *parent)
    : QObject(parent)
    , m_rules(std::move(rules))
{
}

NetworkCheck::~NetworkCheck()
{
    // The attempts first, so that no socket they hold calls back into one.
    const QObjectList attempts = children();
    for (QObject *attempt : attempts)
        delete attempt;
}

void NetworkCheck::check(
    const QList<QUrl> &addresses, int timeoutMs, std::function<void(bool)> done)
{
    auto *attempt = new Attempt(timeoutMs, std::move(done), this);
    // Counted first, so that a refusal of the first host ends nothing early.
    attempt->expect(int(addresses.size()) + 1);
    for (const QUrl &address : addresses) {
        const bool secure = address.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0;
        const int port = address.port(secure ? 443 : 80);
        const HostRoute route = m_rules.route(address.host(QUrl::FullyEncoded), port);
        switch (route.kind) {
        case HostRoute::Kind::notFound:
            attempt->failOne();
            break;
        case HostRoute::Kind::mapped:
            attempt->connectTo(route.host, quint16(route.port));
            break;
        case HostRoute::Kind::asIs:
            attempt->connectTo(address.host(QUrl::FullyEncoded), quint16(port));
            break;
        }
    }
    attempt->failOne(); // the count's own one
}

} // namespace tarnel::service
