// One run of a domain at a time across processes: a lock file a domain in
// $XDG_RUNTIME_DIR/tarnel/, or beside the run record (locks/) where there is
// no runtime folder or it cannot be written. A process that died leaves a
// lock the next one takes over.
#pragma once

#include "contract/run_domain.h"

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace tarnel::services {

class DomainLock final {
public:
    enum class State {
        held,
        busy, // another process runs the domain
        unavailable, // no folder could hold the lock
    };

    // Of the domain's host, in its ASCII form: every spelling of one host is
    // one lock. Tries once, without waiting, in `folder`; in the first of
    // defaultFolders() that can be written when none is given.
    explicit DomainLock(const ui::RunDomain &domain, const QString &folder = {});

    State state() const { return m_state; }
    // Of a busy lock: the process that holds it, 0 when unknown.
    qint64 holder() const { return m_holder; }
    QString path() const { return m_path; }

    // Where locks go, in the order tried: the runtime folder's, then the
    // record's. The first that exists or can be made, and can be written, is used.
    static QStringList defaultFolders();
    // The lock's file name for a host's ASCII form.
    static QString fileNameFor(const QString &asciiHost);

private:
    bool tryIn(const QString &folder, const QString &fileName);

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    State m_state = State::unavailable;
    qint64 m_holder = 0;
};

} // namespace tarnel::services
