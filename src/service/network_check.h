// Whether the network reaches anything: a few hosts of the list resolved and
// connected to at once, within a bound. A run whose first pages all failed
// before any answer asks it once, so that offline is told from dead pages.
//
// The hosts go through the engine's host rules (HostRules) as the pages' own
// requests do: a host the rules map is connected to where they map it, one
// they refuse is not found, and no name is looked up for it.
#pragma once

#include "service/host_rules.h"

#include <QObject>
#include <QUrl>

#include <functional>

namespace tarnel::service {

class NetworkCheck final : public QObject {
    Q_OBJECT
public:
    // With the host rules the engine of this process is given.
    explicit NetworkCheck(QObject *parent = nullptr);
    explicit NetworkCheck(HostRules rules, QObject *parent = nullptr);
    ~NetworkCheck() override;

    // Calls `done` once, on this thread: true as soon as one of `addresses`
    // (their hosts and ports) takes a connection, false when none did within
    // `timeoutMs`; not at all when this check is destroyed first.
    void check(const QList<QUrl> &addresses, int timeoutMs, std::function<void(bool)> done);

    static constexpr int timeoutMs = 3000;

private:
    HostRules m_rules;
};

} // namespace tarnel::service
