// The run record's file, written on the calling thread (the record's worker,
// see run_record.h).
//
// Each line is written whole or not at all: it goes out in one write, and a
// short write is cut back to the size before it. A file that would grow past
// the cap is moved to <path>.1 (replacing the one there), at most once a run
// start, under a lock file (<path>.lock) that two programs writing the same
// record share. A run keeps at most notesPerRun notes; one note says how many
// more there were. A record that cannot be written stops nothing: it warns
// once on stderr. A file found with other columns (an earlier version's) is
// moved to <path>.old first.
#pragma once

#include "record/run_record.h"

#include <QDateTime>
#include <QString>

#include <atomic>

namespace tarnel::record {

class RecordFile final {
public:
    static constexpr int notesPerRun = 100;
    // A field longer than this is cut, so that no line is megabytes long.
    static constexpr qsizetype longestField = 4000;
    // How long a line waits for another program's hold on the record.
    static constexpr int lockWaitMs = 1000;

    // An empty `path`: there is no place for the record; nothing is written.
    explicit RecordFile(QString path, qint64 capBytes = RunRecord::defaultCapBytes);
    ~RecordFile();

    void append(const QDateTime &time, const Entry &entry);

    // True once a line could not be written (and the warning was given).
    bool failed() const { return m_warned; }

private:
    bool setAsideOtherColumns();
    bool write(const QByteArray &line);
    void noteLeftOutNotes(const QDateTime &time);
    void warn(const QString &why);

    QString m_path;
    qint64 m_capBytes;
    std::atomic<bool> m_warned = false;
    bool m_movedThisRun = false;
    bool m_columnsChecked = false;
    int m_notes = 0;
    int m_notesLeftOut = 0;
    QString m_notesDomain;
};

} // namespace tarnel::record
