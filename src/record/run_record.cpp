#include "record/run_record.h"

#include "record/record_file.h"
#include "record/record_log.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QSemaphore>
#include <QThread>

#include <atomic>

namespace tarnel::record {

namespace {

using namespace Qt::StringLiterals;

bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7F;
}

QString csvField(QString field)
{
    for (QChar &c : field) {
        if (isControl(c))
            c = QChar::ReplacementCharacter;
    }
    // Spreadsheets skip blanks before a formula's sign.
    static const QString formulaStarts = u"=+-@"_s;
    qsizetype first = 0;
    while (first < field.size() && field.at(first).isSpace())
        ++first;
    const bool formula = first < field.size() && formulaStarts.contains(field.at(first));
    if (formula || field.startsWith(u'\t') || field.startsWith(u'\r'))
        field.prepend(u'\'');
    if (field.contains(u'"') || field.contains(u',') || field.contains(u'\n')
        || field.contains(u'\r')) {
        field.replace(u'"', u"\"\""_s);
        field = u'"' + field + u'"';
    }
    return field;
}

} // namespace

// The record's file on a thread of its own; queued calls are its queue.
class RecordWorker final : public QObject {
public:
    RecordWorker(const QString &path, qint64 capBytes)
        : m_file(path, capBytes)
    {
    }

    void append(const QDateTime &time, const Entry &entry)
    {
        if (!m_abandoned)
            m_file.append(time, entry);
    }
    // At an end that cannot wait any longer: the lines still queued are dropped.
    void abandon() { m_abandoned = true; }
    const RecordFile &file() const { return m_file; }

private:
    RecordFile m_file;
    std::atomic<bool> m_abandoned = false;
};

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

RunRecord::~RunRecord()
{
    if (!m_thread)
        return;
    QThread *thread = m_thread.get();
    QMetaObject::invokeMethod(
        m_worker, [thread] { thread->quit(); }, Qt::QueuedConnection);
    if (!thread->wait(QDeadlineTimer(drainBoundMs))) {
        m_worker->abandon();
        if (!thread->wait(QDeadlineTimer(RecordFile::lockWaitMs + 500))) {
            // Stuck in the file system: left to end with the process.
            qCWarning(recordLog, "the run record's last lines could not be written in time.");
            (void)m_thread.release();
            return;
        }
    }
    delete m_worker;
}

void RunRecord::startWorker()
{
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(u"run record"_s);
    m_worker = new RecordWorker(m_path, m_capBytes);
    m_worker->moveToThread(m_thread.get());
    m_thread->start(QThread::LowPriority);
}

void RunRecord::append(const Entry &entry)
{
    if (!m_thread)
        startWorker();
    RecordWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker, time = QDateTime::currentDateTime(), entry] { worker->append(time, entry); },
        Qt::QueuedConnection);
}

bool RunRecord::drain(int timeoutMs) const
{
    if (!m_thread)
        return true;
    // The semaphore outlives a wait that gives up before the worker gets here.
    auto written = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        m_worker, [written] { written->release(); }, Qt::QueuedConnection);
    return written->tryAcquire(1, timeoutMs);
}

bool RunRecord::failed() const
{
    return m_worker && m_worker->file().failed();
}

QString RunRecord::defaultPath()
{
    // Qt 6.4 knows no state location; this is the XDG rule for it. Without a
    // home there is no place: not the file system's root.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || QDir::isRelativePath(home))
            return {};
        state = home + u"/.local/state"_s;
    }
    return QDir::cleanPath(state + u"/tarnel/runs.csv"_s);
}

} // namespace tarnel::record
