#include "services/domain_lock.h"

#include "record/run_record.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tarnel::services {

namespace {

using namespace Qt::StringLiterals;

// Well below any file system's name limit.
constexpr qsizetype longestReadableName = 120;

} // namespace

DomainLock::DomainLock(const ui::RunDomain &domain, const QString &folder)
{
    const QString fileName = fileNameFor(QString::fromStdString(domain.ascii()));
    const QStringList folders = folder.isEmpty() ? defaultFolders() : QStringList{folder};
    for (const QString &candidate : folders) {
        if (tryIn(candidate, fileName))
            return;
    }
    // Named after the first, for the message that tells of it.
    m_path = QDir(folders.constFirst()).filePath(fileName);
    m_state = State::unavailable;
}

bool DomainLock::tryIn(const QString &folder, const QString &fileName)
{
    // A folder that exists but cannot be written would lock nothing.
    if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isWritable())
        return false;
    m_path = QDir(folder).filePath(fileName);
    auto lock = std::make_unique<QLockFile>(m_path);
    // A lock is never too old while its process lives; a dead one's is taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        m_state = State::held;
        return true;
    }
    if (lock->error() != QLockFile::LockFailedError)
        return false; // the folder took no file after all
    m_state = State::busy;
    QString hostName, application;
    lock->getLockInfo(&m_holder, &hostName, &application);
    return true;
}

QStringList DomainLock::defaultFolders()
{
    QStringList folders;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        folders.append(runtime + u"/tarnel"_s);
    // Without a home the record has no place, and neither have its locks.
    if (const QString record = record::RunRecord::defaultPath(); !record.isEmpty())
        folders.append(QFileInfo(record).path() + u"/locks"_s);
    if (folders.isEmpty())
        folders.append(QString()); // no folder: unavailable
    return folders;
}

QString DomainLock::fileNameFor(const QString &asciiHost)
{
    const QString host = asciiHost.toLower();
    const QByteArray readable = QUrl::toPercentEncoding(host, ".-_");
    if (readable.size() <= longestReadableName && !readable.isEmpty() && readable != "."
        && readable != "..")
        return u"run-%1.lock"_s.arg(QString::fromLatin1(readable));
    return u"run-%1.lock"_s.arg(QString::fromLatin1(
        QCryptographicHash::hash(host.toUtf8(), QCryptographicHash::Sha256).toHex()));
}

} // namespace tarnel::services
