// Each host's robots.txt, fetched at most once in robotsTxtKeptMsOf() its
// copy (a week; a day for one not had), by the clock it is given, and kept: in memory, and in
// whatever keeps it across runs (the history), which it asks first. The fetch follows the engine's
// host rules (PageProbe), at most robotsTxtRedirects redirects, and reads
// at most robotsTxtLargest bytes.
#pragma once

#include "proof/indexable.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tarnel::service {

class PageProbe;

class RobotsTxtFetcher final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const proof::RobotsTxtCopy &)>;
    // What keeps the copies across runs: the newest copy of an origin, if any,
    // and a new copy to keep.
    struct Memory {
        std::function<std::optional<proof::RobotsTxtCopy>(const std::string &origin)> recall = {};
        std::function<void(const proof::RobotsTxtCopy &)> keep = {};
    };

    explicit RobotsTxtFetcher(PageProbe &probe, QObject *parent = nullptr);

    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setMemory(Memory memory) { m_memory = std::move(memory); }

    // Calls `done` once with the copy of `origin` ("http://host:port"): one
    // kept and young enough, or one fetched now. Not at all when this goes first.
    void lookUp(const std::string &origin, int timeoutMs, Done done);

private:
    void take(const std::string &origin, const proof::ProbeResult &answer);

    PageProbe &m_probe;
    std::function<QDateTime()> m_clock;
    Memory m_memory;
    QHash<QString, proof::RobotsTxtCopy> m_copies;
    QHash<QString, QList<Done>> m_waiting; // by origin, while its fetch is under way
};

} // namespace tarnel::service
