// The progress of a command-line run on standard error: on a terminal one
// live line a domain (bar, k/52, outcomes so far, time left), redrawn in
// place; elsewhere plain lines, one a page, that a log keeps; or JSON lines
// on a stream of their own.
#pragma once

#include "cli/run_summary.h"
#include "proof/page_outcome.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <utility>
#include <vector>

namespace tarnel::cli {

class RunProgress;

// The live lines of the domains running at once on a terminal, one each,
// redrawn together in place under what was printed before them.
class LiveLines final {
public:
    explicit LiveLines(std::FILE *stream)
        : m_stream(stream)
    {
    }
    void show(const RunProgress *of, const QString &line);
    void remove(const RunProgress *of);
    // Takes them off the terminal (before a line that stays), then back.
    void erase();
    void draw();

private:
    std::FILE *m_stream;
    std::vector<std::pair<const RunProgress *, QString>> m_lines;
    int m_drawn = 0;
};

class RunProgress final : public QObject {
public:
    // `live`: draw the live line (the stream is a terminal).
    RunProgress(std::FILE *stream, bool live, QObject *parent = nullptr);
    // One of several at once: the live line goes to `lines` with the others'.
    RunProgress(std::FILE *stream, bool live, LiveLines *lines, QObject *parent = nullptr);

    // A domain's run started; it ends in about `expectedMilliseconds`.
    void started(const QString &domain, qint64 expectedMilliseconds);
    void counted(int page);
    void pageResult(const proof::PageResult &result);
    // The run's end, or a domain that did not start.
    void ended(const DomainResult &result);
    // Any other line, such as a warning.
    void say(const QString &line);

    // Plain lines a page result rather than a tick, once the service gives results.
    void setLinePerResult(bool perResult) { m_linePerResult = perResult; }
    // From now on each page's result and each domain's end is a JSON line on
    // `stream` (pageLine(), domainLine()), flushed, and nothing but say()'s
    // lines goes to the progress stream.
    void streamJsonLines(std::FILE *stream) { m_jsonLines = stream; }

    // The current domain's figures, time left up to date.
    DomainProgress current() const;
    double secondsSinceStart() const;

private:
    void redraw();
    void clearLine();
    void print(const QString &text);

    void writeJsonLine(const QByteArray &line);

    std::FILE *m_stream;
    std::FILE *m_jsonLines = nullptr;
    bool m_live;
    LiveLines *m_lines = nullptr;
    bool m_linePerResult = false;
    bool m_lineShown = false;
    DomainProgress m_progress;
    qint64 m_expectedMilliseconds = 0;
    QElapsedTimer m_clock;
    QTimer m_redraw;
};

} // namespace tarnel::cli
