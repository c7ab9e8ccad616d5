#include "record/record_file.h"

#include "record/record_log.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <optional>

namespace tarnel::record {

namespace {

using namespace Qt::StringLiterals;

const QStringList header = {u"time"_s, u"event"_s, u"domain"_s, u"page"_s, u"address"_s,
    u"outcome"_s, u"link"_s, u"rel"_s, u"robots"_s, u"shown address"_s, u"indexable"_s,
    u"indexable reason"_s, u"status"_s, u"canonical"_s, u"robots.txt"_s, u"detail"_s};

QByteArray headerLine()
{
    return "\xEF\xBB\xBF" + csvLine(header);
}

bool endsRun(const QString &event)
{
    return event == u"completed" || event == u"cancelled" || event == u"failed"
        || event == u"closed";
}

QString cut(const QString &field)
{
    if (field.size() <= RecordFile::longestField)
        return field;
    return field.left(RecordFile::longestField) + u"…"_s;
}

// Local time with its offset from UTC, e.g. 2024-05-01T09:30:00+08:00.
QString timeText(const QDateTime &time)
{
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

RecordFile::RecordFile(QString path, qint64 capBytes)
    : m_path(std::move(path))
    , m_capBytes(capBytes)
{
}

RecordFile::~RecordFile()
{
    noteLeftOutNotes(QDateTime::currentDateTime());
}

void RecordFile::append(const QDateTime &time, const Entry &entry)
{
    if (entry.event == u"note") {
        if (m_notes >= notesPerRun) {
            ++m_notesLeftOut;
            m_notesDomain = entry.domain;
            return;
        }
        ++m_notes;
    } else {
        noteLeftOutNotes(time);
    }
    if (entry.event == u"start") {
        m_movedThisRun = false;
        m_notes = 0;
    }

    const QString page = entry.page > 0 ? QString::number(entry.page) : QString();
    const QString status = entry.status > 0 ? QString::number(entry.status) : QString();
    write(csvLine({timeText(time), entry.event, cut(entry.domain), page, cut(entry.address),
        entry.outcome, cut(entry.link), entry.rel, entry.robots, cut(entry.shownAddress),
        entry.indexable, entry.indexableReason, status, cut(entry.canonical), cut(entry.robotsTxt),
        cut(entry.detail)}));
    if (endsRun(entry.event))
        m_notes = 0;
}

void RecordFile::noteLeftOutNotes(const QDateTime &time)
{
    if (m_notesLeftOut == 0)
        return;
    const int leftOut = m_notesLeftOut;
    m_notesLeftOut = 0;
    QStringList fields(header.size());
    fields.front() = timeText(time);
    fields[1] = u"note"_s;
    fields[2] = cut(m_notesDomain);
    fields.back() = u"%1 more notes of this run left out"_s.arg(leftOut);
    write(csvLine(fields));
}

// A file begun with other columns (an earlier version's) is kept as it is,
// under a name of its own, and a new one begun: a spreadsheet would misread
// lines of both kinds.
bool RecordFile::setAsideOtherColumns()
{
    QFile file(m_path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly) || file.size() == 0)
        return true;
    const QByteArray expected = headerLine();
    const bool same = file.read(expected.size()) == expected;
    file.close();
    if (same)
        return true;
    QString aside = m_path + u".old"_s;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = m_path + u".old."_s + QString::number(n);
    if (!QFile::rename(m_path, aside)) {
        warn(u"cannot move its older columns to %1"_s.arg(aside));
        return false;
    }
    return true;
}

bool RecordFile::write(const QByteArray &line)
{
    if (m_path.isEmpty()) {
        warn(u"neither XDG_STATE_HOME nor HOME is set"_s);
        return false;
    }
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        warn(u"cannot make its folder"_s);
        return false;
    }
    // A pipe or a device may block the writer for good.
    if (info.exists() && !info.isFile()) {
        warn(u"it is not a regular file"_s);
        return false;
    }
    if (!m_columnsChecked) {
        if (!setAsideOtherColumns())
            return false;
        m_columnsChecked = true;
    }

    QFile file(m_path);
    const auto open = [&file] {
        file.close();
        return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    };
    if (!open()) {
        warn(file.errorString());
        return false;
    }
    qint64 size = file.size();
    const auto full
        = [&] { return !m_movedThisRun && size > 0 && size + line.size() > m_capBytes; };

    // Another program may be writing the same record: beginning the file and
    // moving it aside happen under a lock that both take, and the file is
    // looked at again once it is held. A line appended meanwhile by the other
    // lands in the file before or after the move, whole either way. Without
    // the lock (it cannot be made, or is held too long) the line still goes
    // in; only the move waits for a line that has the lock.
    std::optional<QLockFile> lock;
    if (size == 0 || full()) {
        lock.emplace(m_path + u".lock"_s);
        const bool locked = lock->tryLock(lockWaitMs);
        if (!open()) {
            warn(file.errorString());
            return false;
        }
        size = file.size();
        if (locked && full()) {
            file.close();
            const QString old = m_path + u".1"_s;
            QFile::remove(old);
            if (!QFile::rename(m_path, old)) {
                warn(u"cannot move it to %1"_s.arg(old));
                return false;
            }
            m_movedThisRun = true;
            if (!open()) {
                warn(file.errorString());
                return false;
            }
            size = file.size();
        }
    }

    const QByteArray bytes = size == 0 ? headerLine() + line : line;
    errno = 0;
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        // The system's reason: a short write leaves the file's own error unset.
        const int error = errno;
        const QString why = file.error() != QFileDevice::NoError || error == 0
            ? file.errorString()
            : qt_error_string(error);
        if (file.size() != size)
            file.resize(size);
        warn(why);
        return false;
    }
    return true;
}

void RecordFile::warn(const QString &why)
{
    if (m_warned.exchange(true))
        return;
    const QString where = m_path.isEmpty() ? QString() : QDir::toNativeSeparators(m_path) + u' ';
    qCWarning(recordLog).noquote()
        << u"the run record %1cannot be written (%2); runs go on without it."_s.arg(where, why);
}

} // namespace tarnel::record
