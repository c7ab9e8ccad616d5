// The record of runs: where each domain was sent and how each run ended, as a
// CSV file that a spreadsheet opens directly (UTF-8 with a byte order mark,
// RFC 4180 quoting, a header row, CRLF line ends).
//
// Every line is appended and closed on its own, so a crash loses at most the
// line being written. A file that would grow past the cap is moved to
// <path>.1 (replacing the one there) and a new one is begun. A record that
// cannot be written stops nothing: it warns once on stderr. A file found
// with other columns (an earlier version's) is moved to <path>.old first.
#pragma once

#include <QString>
#include <QStringList>

namespace tarnel::record {

// One line. A query page's line holds its outcome and evidence in columns of
// their own; a run's summary line its counts in `detail`.
struct Entry {
    QString event
        = {}; // "start", "query page", "completed", "cancelled", "failed", "note", "summary"
    QString domain = {};
    int page = 0; // 0: none
    QString address = {};
    QString outcome = {}; // "linked", "named", "shown", "not shown", "unknown"
    QString link = {}; // the link to the domain
    QString rel = {}; // its rel words that stop it being followed
    QString robots = {}; // the page's robots words: noindex, nofollow
    QString shownAddress = {}; // the document that ended up in the frame
    QString detail = {};
};

class RunRecord final {
public:
    static constexpr qint64 defaultCapBytes = 4 * 1024 * 1024;

    explicit RunRecord(QString path, qint64 capBytes = defaultCapBytes);

    void append(const Entry &entry);

    const QString &path() const { return m_path; }
    // True once a line could not be written (and the warning was given).
    bool failed() const { return m_warned; }

    // $XDG_STATE_HOME/tarnel/runs.csv, by default ~/.local/state/tarnel/runs.csv.
    static QString defaultPath();

private:
    static QByteArray headerLine();
    bool setAsideOtherColumns();
    bool write(const QByteArray &line);
    void warn(const QString &why);

    QString m_path;
    qint64 m_capBytes;
    bool m_warned = false;
    bool m_columnsChecked = false;
};

// One CSV line, CRLF included. A field that a spreadsheet would take for a
// formula (it starts with = + - @ or a tab) is kept as text by a leading "'".
QByteArray csvLine(const QStringList &fields);

} // namespace tarnel::record
