// The record of runs: where each domain was sent and how each run ended, as a
// CSV file that a spreadsheet opens directly (UTF-8 with a byte order mark,
// RFC 4180 quoting, a header row, CRLF line ends).
//
// Every line is appended and closed on its own, so a crash loses at most the
// line being written. A file that would grow past the cap is moved to
// <path>.1 (replacing the one there) and a new one is begun. A record that
// cannot be written stops nothing: it warns once on stderr.
#pragma once

#include <QString>
#include <QStringList>

namespace tarnel::record {

struct Entry {
    // "start", "query page", "completed", "cancelled", "failed", "closed", "note"
    QString event = {};
    QString domain = {};
    int page = 0; // 0: none
    QString address = {};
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
    bool write(const QByteArray &line);
    void warn(const QString &why);

    QString m_path;
    qint64 m_capBytes;
    bool m_warned = false;
};

// One CSV line, CRLF included. A field that a spreadsheet would take for a
// formula (it starts with = + - @ or a tab) is kept as text by a leading "'".
QByteArray csvLine(const QStringList &fields);

} // namespace tarnel::record
