// One run of a domain at a time across processes: a lock file a domain in
// $XDG_RUNTIME_DIR/tarnel/, or beside the run record where there is no
// runtime folder. A process that died leaves a lock the next one takes over.
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace tarnel::app {

class DomainLock final {
public:
    enum class State {
        held,
        busy, // another process runs the domain
        unavailable, // no lock could be made (an unwritable folder): the run goes on
    };

    // Tries once, without waiting.
    DomainLock(const QString &domain, const QString &folder = defaultFolder());

    State state() const { return m_state; }
    // Of a busy lock: the process that holds it, 0 when unknown.
    qint64 holder() const { return m_holder; }
    QString path() const { return m_path; }

    static QString defaultFolder();
    // The same name for every spelling of one host: blanks, a scheme, a closing
    // slash and letter case do not count, an internationalised name is taken in
    // its ASCII form.
    static QString fileNameFor(const QString &domain);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    State m_state = State::unavailable;
    qint64 m_holder = 0;
};

} // namespace tarnel::app
