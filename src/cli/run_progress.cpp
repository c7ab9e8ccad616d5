/*
 * Reports a domain's run as it goes, in one of three ways: JSON lines on their own stream, a live
 * terminal line redrawn in place, or plain lines. started() resets the figures, counted() and
 * pageResult() update them, and ended() closes the domain; each updates its state first and then
 * picks the way, JSON before live before plain. Several RunProgress objects can share one
 * LiveLines, which draws their lines as a block. A line that is to stay is printed between taking
 * the live lines off and drawing them again.
 */
#include "cli/run_progress.h"

#include "cli/terminal.h"
#include "contract/batch_query.h"

#include <algorithm>

namespace tarnel::cli {

namespace {

using namespace Qt::StringLiterals;

// Erase the terminal's line: back to its start, clear to its end.
constexpr char eraseLine[] = "\r\x1b[K";

// Gives, for example, "shop.example: completed at 52/52 after 12:45; linked 2, ...". A domain that
// did not start has no pages or time to tell, so only its end and the reason follow its name.
QString endLine(const DomainResult &result)
{
    QString line = domainShown(result.progress.domain) + u": "_s + domainEndWord(result.end);
    if (result.end != DomainEnd::refused && result.end != DomainEnd::notRun) {
        line += u" at %1/%2 after %3"_s.arg(result.progress.counted)
                    .arg(batch_query::pageCount)
                    .arg(durationText(qint64(result.seconds * 1000)));
    }
    if (const QString outcomes = outcomesText(result.progress); !outcomes.isEmpty())
        line += u"; "_s + outcomes;
    if (!result.reason.isEmpty())
        line += u": "_s + escapedText(result.reason);
    return line;
}

} // namespace

void LiveLines::show(const RunProgress *of, const QString &line)
{
    // The pointer is only a key and is never followed. A new one goes to the end, so the lines
    // keep the order in which they first appeared.
    const auto found = std::find_if(
        m_lines.begin(), m_lines.end(), [of](const auto &entry) { return entry.first == of; });
    if (found == m_lines.end())
        m_lines.emplace_back(of, line);
    else
        found->second = line;
    draw();
}

// Leaves the terminal and m_drawn alone: the removed line is still on the screen, and the next
// erase() must count it to reach the top of the block.
void LiveLines::remove(const RunProgress *of)
{
    std::erase_if(m_lines, [of](const auto &entry) { return entry.first == of; });
}

void LiveLines::erase()
{
    if (m_drawn == 0)
        return;
    // To the first line's start, then clear to the screen's end.
    QString erasing = u"\r"_s;
    // draw() leaves the cursor on the last line, so three lines need two steps up. One line needs
    // none, and the sequence is left out because terminals take a count of 0 as 1.
    if (m_drawn > 1)
        erasing += u"\x1b[%1A"_s.arg(m_drawn - 1);
    erasing += u"\x1b[J"_s;
    std::fputs(erasing.toLocal8Bit().constData(), m_stream);
    // Makes a second erase() do nothing, so that the one inside draw() does not wipe a line
    // printed after the first.
    m_drawn = 0;
}

void LiveLines::draw()
{
    erase();
    QStringList lines;
    for (const auto &[of, line] : m_lines)
        lines.append(line);
    // No line break after the last line, which erase() relies on. It also counts on one terminal
    // row a line, which liveLine() provides by cutting to the width.
    std::fputs(lines.join(u'\n').toLocal8Bit().constData(), m_stream);
    std::fflush(m_stream);
    m_drawn = int(lines.size());
}

RunProgress::RunProgress(std::FILE *stream, bool live, QObject *parent)
    : RunProgress(stream, live, nullptr, parent)
{
}

// `lines` is dropped unless live, so a non-null m_lines implies live drawing and the other methods
// need not test both.
RunProgress::RunProgress(std::FILE *stream, bool live, LiveLines *lines, QObject *parent)
    : QObject(parent)
    , m_stream(stream)
    , m_live(live)
    , m_lines(live ? lines : nullptr)
{
    // Once a second, for the time left.
    m_redraw.setInterval(1000);
    connect(&m_redraw, &QTimer::timeout, this, &RunProgress::redraw);
}

void RunProgress::started(const QString &domain, qint64 expectedMilliseconds)
{
    // Assigning the whole struct also clears the counts of the domain before. Since the next line
    // resets m_linePerResult as well, setLinePerResult() has to come after started().
    m_progress = {.domain = domain, .counted = 1};
    m_linePerResult = false;
    m_expectedMilliseconds = expectedMilliseconds;
    m_clock.start();
    if (m_jsonLines)
        return;
    if (m_live) {
        m_redraw.start();
        redraw();
        return;
    }
    print(u"%1: started, %2 pages, about %3\n"_s.arg(domainShown(domain))
              .arg(batch_query::pageCount)
              .arg(durationText(expectedMilliseconds)));
}

void RunProgress::counted(int page)
{
    m_progress.counted = page;
    if (m_jsonLines)
        return;
    // In plain mode a tick prints only until results have lines of their own; otherwise each page
    // would be logged twice.
    if (m_live)
        redraw();
    else if (!m_linePerResult)
        print(u"%1 %2/%3\n"_s.arg(domainShown(m_progress.domain))
                  .arg(page)
                  .arg(batch_query::pageCount));
}

void RunProgress::pageResult(const proof::PageResult &result)
{
    m_progress.counts.add(result);
    if (m_jsonLines) {
        writeJsonLine(pageLine(m_progress.domain, result));
        return;
    }
    if (m_live) {
        redraw();
        return;
    }
    const std::string_view word = proof::outcomeWord(result.outcome);
    print(u"%1 page %2/%3: %4 %5\n"_s.arg(domainShown(m_progress.domain))
              .arg(result.page)
              .arg(batch_query::pageCount)
              .arg(QString::fromLatin1(word.data(), qsizetype(word.size())),
                  escapedText(QString::fromStdString(result.address))));
}

void RunProgress::ended(const DomainResult &result)
{
    // Stopped first, so that no later tick draws the line of a domain that has ended.
    m_redraw.stop();
    if (m_jsonLines) {
        writeJsonLine(domainLine(result));
        return;
    }
    // The order matters: this line leaves the list, the whole block leaves the screen, the end
    // line is printed, and the others are drawn beneath it.
    if (m_lines)
        m_lines->remove(this);
    clearLine();
    print(endLine(result) + u'\n');
    if (m_lines)
        m_lines->draw();
}

void RunProgress::say(const QString &line)
{
    clearLine();
    print(escapedText(line) + u'\n');
    // The timer runs only between started() and ended() of a live domain, so a message outside a
    // run brings back no stale line.
    if (m_lines)
        m_lines->draw();
    else if (m_redraw.isActive())
        redraw();
}

DomainProgress RunProgress::current() const
{
    DomainProgress progress = m_progress;
    // A run longer than expected shows 0 left, not a negative time. Before the first started() the
    // clock is invalid and its elapsed time undefined, hence the test.
    progress.millisecondsLeft
        = std::max<qint64>(0, m_expectedMilliseconds - (m_clock.isValid() ? m_clock.elapsed() : 0));
    return progress;
}

double RunProgress::secondsSinceStart() const
{
    return m_clock.isValid() ? m_clock.elapsed() / 1000.0 : 0.0;
}

void RunProgress::redraw()
{
    if (m_lines) {
        m_lines->show(this, liveLine(current(), terminalColumns(m_stream)));
        return;
    }
    print(QString::fromLatin1(eraseLine) + liveLine(current(), terminalColumns(m_stream)));
    m_lineShown = true;
}

// Does nothing in plain or JSON mode, as only redraw() sets m_lineShown; ended() and say() can
// call it without asking for the mode.
void RunProgress::clearLine()
{
    if (m_lines) {
        m_lines->erase();
        return;
    }
    if (!m_lineShown)
        return;
    print(QString::fromLatin1(eraseLine));
    m_lineShown = false;
}

// Needs m_jsonLines set, which both callers test. The bytes go out as the UTF-8 that QJsonDocument
// made, without print()'s conversion to the local encoding, and the flush lets a reader on a pipe
// have each line at once.
void RunProgress::writeJsonLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, std::size_t(line.size()), m_jsonLines);
    std::fflush(m_jsonLines);
}

void RunProgress::print(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), m_stream);
    // The live line has no line break, so a line-buffered stream would hold it back without the
    // flush.
    std::fflush(m_stream);
}

} // namespace tarnel::cli
