/*
 * Claims a domain by taking a lock file named after its host. The constructor does all the work
 * and leaves the outcome in the state; the lock is released when the object is destroyed. Two
 * processes exclude each other only if both arrive at the same folder and the same file name.
 */
#include "app/domain_lock.h"

#include "record/run_record.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tarnel::app {

namespace {

using namespace Qt::StringLiterals;

// Well below any file system's name limit.
constexpr qsizetype longestReadableName = 120;

QString hostOf(QString domain)
{
    domain = domain.trimmed();
    for (const QString &scheme : {u"http://"_s, u"https://"_s}) {
        if (domain.startsWith(scheme, Qt::CaseInsensitive)) {
            domain.remove(0, scheme.size());
            break;
        }
    }
    if (domain.endsWith(u'/'))
        domain.chop(1);
    const QByteArray ascii = QUrl::toAce(domain);
    // toAce() gives nothing for text that is no valid host name; the text itself then still tells
    // such domains apart.
    return ascii.isEmpty() ? domain.toLower() : QString::fromLatin1(ascii).toLower();
}

} // namespace

DomainLock::DomainLock(const QString &domain, const QString &folder)
    : m_path(QDir(folder).filePath(fileNameFor(domain)))
{
    // Leaving here keeps the state at unavailable, as does any lock error below other than
    // LockFailedError.
    if (!QDir().mkpath(folder))
        return;
    m_lock = std::make_unique<QLockFile>(m_path);
    // A lock is never too old while its process lives; a dead one's is taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_state = State::held;
        return;
    }
    if (m_lock->error() == QLockFile::LockFailedError) {
        m_state = State::busy;
        QString hostName, application;
        m_lock->getLockInfo(&m_holder, &hostName, &application);
    }
}

QString DomainLock::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative path would depend on the working directory, and two processes could miss each
    // other's locks.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return runtime + u"/tarnel"_s;
    return QFileInfo(record::RunRecord::defaultPath()).path() + u"/locks"_s;
}

QString DomainLock::fileNameFor(const QString &domain)
{
    const QString host = hostOf(domain);
    // A slash becomes "%2F", so the name cannot lead out of the folder.
    const QByteArray readable = QUrl::toPercentEncoding(host, ".-_");
    if (readable.size() <= longestReadableName && !readable.isEmpty() && readable != "."
        && readable != "..")
        return u"run-%1.lock"_s.arg(QString::fromLatin1(readable));
    // The hash is 64 hex digits, so the whole name has 73 characters however long the host is.
    return u"run-%1.lock"_s.arg(QString::fromLatin1(
        QCryptographicHash::hash(host.toUtf8(), QCryptographicHash::Sha256).toHex()));
}

} // namespace tarnel::app
