#include "record/run_record.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarnel::record {

namespace {

using namespace Qt::StringLiterals;

const QStringList header = {u"time"_s, u"event"_s, u"domain"_s, u"page"_s, u"address"_s,
    u"outcome"_s, u"link"_s, u"rel"_s, u"robots"_s, u"shown address"_s, u"detail"_s};

QString csvField(QString field)
{
    static const QString formulaStarts = u"=+-@\t\r"_s;
    if (!field.isEmpty() && formulaStarts.contains(field.front()))
        field.prepend(u'\'');
    if (field.contains(u'"') || field.contains(u',') || field.contains(u'\n')
        || field.contains(u'\r')) {
        field.replace(u'"', u"\"\""_s);
        field = u'"' + field + u'"';
    }
    return field;
}

// Local time with its offset from UTC, e.g. 2024-05-01T09:30:00+08:00.
QString now()
{
    const QDateTime local = QDateTime::currentDateTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

QByteArray csvLine(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted.append(csvField(field));
    return quoted.join(u',').toUtf8() + "\r\n";
}

RunRecord::RunRecord(QString path, qint64 capBytes)
    : m_path(std::move(path))
    , m_capBytes(capBytes)
{
}

QString RunRecord::defaultPath()
{
    // Qt 6.4 knows no state location; this is the XDG rule for it.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + u"/.local/state"_s;
    return state + u"/tarnel/runs.csv"_s;
}

void RunRecord::append(const Entry &entry)
{
    const QString page = entry.page > 0 ? QString::number(entry.page) : QString();
    write(csvLine({now(), entry.event, entry.domain, page, entry.address, entry.outcome, entry.link,
        entry.rel, entry.robots, entry.shownAddress, entry.detail}));
}

QByteArray RunRecord::headerLine()
{
    return "\xEF\xBB\xBF" + csvLine(header);
}

// A file begun with other columns is kept as it is, under a name of its own,
// and a new one begun: a spreadsheet would misread lines of both kinds.
bool RunRecord::setAsideOtherColumns()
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

bool RunRecord::write(const QByteArray &line)
{
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        warn(u"cannot make its folder"_s);
        return false;
    }
    if (!m_columnsChecked) {
        if (!setAsideOtherColumns())
            return false;
        m_columnsChecked = true;
    }
    if (info.exists() && info.size() > 0 && info.size() + line.size() > m_capBytes) {
        const QString old = m_path + u".1"_s;
        QFile::remove(old);
        if (!QFile::rename(m_path, old)) {
            warn(u"cannot move it to %1"_s.arg(old));
            return false;
        }
    }

    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        warn(file.errorString());
        return false;
    }
    QByteArray bytes;
    if (file.size() == 0)
        bytes = headerLine();
    bytes += line;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        warn(file.errorString());
        return false;
    }
    return true;
}

void RunRecord::warn(const QString &why)
{
    if (m_warned)
        return;
    m_warned = true;
    qWarning().noquote() << u"tarnel: the run record %1 cannot be written (%2); runs go on "
                            u"without it."_s.arg(QDir::toNativeSeparators(m_path), why);
}

} // namespace tarnel::record
