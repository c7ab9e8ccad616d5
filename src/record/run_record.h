// The record of runs: where each domain was sent and how each run ended, as a
// CSV file that a spreadsheet opens directly (UTF-8 with a byte order mark,
// RFC 4180 quoting, a header row, CRLF line ends).
//
// append() only queues the line, with the time it was called: the file work
// happens on a worker thread of the record's own (record_file.h), so that a
// slow disk never holds up a tick or the window. At the end the queue is
// written out, for at most drainBoundMs.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QThread;

namespace tarnel::record {

// One line. A query page's line holds its outcome and evidence in columns of
// their own; a run's summary line its counts in `detail`.
struct Entry {
    // "start", "query page", "completed", "cancelled", "failed", "closed", "note", "summary"
    QString event = {};
    QString domain = {};
    int page = 0; // 0: none
    QString address = {};
    QString outcome = {}; // "linked", "named", "shown", "not shown", "unknown"
    QString link = {}; // the link to the domain
    QString rel = {}; // its rel words that stop it being followed
    QString robots = {}; // the page's robots words: noindex, nofollow
    QString shownAddress = {}; // the document that ended up in the frame
    // For a page that linked or named: "yes", "no", "unknown", and why not
    // ("robots.txt", "noindex", "canonical", "status"), with the evidence:
    // the status of the program's own request, the canonical address ("self"
    // or another one), what robots.txt says to each known crawler.
    QString indexable = {};
    QString indexableReason = {};
    int status = 0; // 0: none
    QString canonical = {};
    QString robotsTxt = {};
    QString detail = {};
};

class RecordFile;
class RecordWorker;

class RunRecord final {
public:
    static constexpr qint64 defaultCapBytes = 4 * 1024 * 1024;
    static constexpr int drainBoundMs = 2000;

    // An empty `path`: no place for the record (see defaultPath()).
    explicit RunRecord(QString path, qint64 capBytes = defaultCapBytes);
    ~RunRecord();
    RunRecord(const RunRecord &) = delete;
    RunRecord &operator=(const RunRecord &) = delete;

    // Never waits for the file.
    void append(const Entry &entry);
    // Waits until every line appended so far is written, for at most
    // `timeoutMs`; false when that was not long enough.
    bool drain(int timeoutMs = drainBoundMs) const;

    const QString &path() const { return m_path; }
    // True once a line could not be written (and the warning was given).
    bool failed() const;

    // $XDG_STATE_HOME/tarnel/runs.csv, by default ~/.local/state/tarnel/runs.csv;
    // empty when neither is set to an absolute folder.
    static QString defaultPath();

private:
    void startWorker();

    QString m_path;
    qint64 m_capBytes;
    std::unique_ptr<QThread> m_thread;
    RecordWorker *m_worker = nullptr; // lives in m_thread
};

// One CSV line, CRLF included. A field that a spreadsheet would take for a
// formula (it starts with = + - @, blanks before them or not, or a tab) is
// kept as text by a leading "'". Control characters other than tab and line
// breaks (a NUL, say) are replaced by U+FFFD.
QByteArray csvLine(const QStringList &fields);

} // namespace tarnel::record
