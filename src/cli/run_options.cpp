/*
 * Turns the words after `tarnel` into either the options of a run or a text to print and the code
 * to exit with. parseRunOptions() stops at the first problem: syntax, then a request for help,
 * then repeated or clashing options, and only then the domains, so no domains file is opened for a
 * command line already refused. The domains of the arguments and of each file gather in one
 * DomainList, through readDomainsFile(). Refusals go through usageError(), which gives them one
 * shape. The speed goes out as typed, its value not checked here.
 */
#include "cli/run_options.h"

#include "cli/run_summary.h"

#include <QCommandLineParser>
#include <QFile>

#include <cstdio>
#include <optional>

namespace tarnel::cli {

namespace {

using namespace Qt::StringLiterals;

// The line break is added outside escapedText(), so the message stays one line even when a quoted
// path holds a line break: that one shows as \x0a.
QString usageError(const QString &text)
{
    // Paths and lines as typed, but none of their control bytes reach the terminal.
    return u"tarnel run: %1 (see tarnel run --help)\n"_s.arg(escapedText(text));
}

// Reads a domains file ("-": standard input) into `into`; the reason it
// cannot be taken, if any.
std::optional<QString> readDomainsFile(const QString &path, DomainList &into)
{
    const bool standardInput = path == u"-"_s;
    // The name goes into the messages below together with the error text, in one arg() call that
    // replaces both placeholders in a single pass. A path such as "a%2b" therefore shows as it is.
    const QString name = standardInput ? u"standard input"_s : u"the domains file '%1'"_s.arg(path);
    QFile file;
    // QFile does not own a FILE * opened this way, so stdin stays open when `file` goes. In the
    // other branch the comma sets the name before the open.
    const bool opened = standardInput ? file.open(stdin, QIODevice::ReadOnly)
                                      : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        return u"cannot read %1: %2."_s.arg(name, file.errorString());
    // `into` may already hold domains of the arguments and of earlier files, so a file without any
    // shows by an unchanged size, not by isEmpty(): 2 before and 2 after is an error.
    const qsizetype before = into.size();
    if (const auto problem = readDomains(file, into))
        return u"%1 %2."_s.arg(name, *problem);
    // A read that breaks off can look like the end of the file, so the device is asked afterwards,
    // lest a list cut short run as if whole. It precedes the size check so that a failed read is
    // not reported as "no domain".
    if (file.error() != QFileDevice::NoError)
        return u"cannot read %1: %2."_s.arg(name, file.errorString());
    if (into.size() == before)
        return u"no domain in %1."_s.arg(standardInput ? name : u"'%1'"_s.arg(path));
    return std::nullopt;
}

} // namespace

std::variant<RunOptions, RunOptionsAnswer> parseRunOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    // With this mode "-json" means --json. Qt's default would take it as -j with the value "son".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption speed(
        QStringList{u"s"_s, u"speed"_s}, {}, u"seconds"_s, QString::fromLatin1(defaultSpeed));
    const QCommandLineOption domains(QStringList{u"d"_s, u"domains"_s}, {}, u"file"_s);
    const QCommandLineOption json(u"json"_s);
    const QCommandLineOption jsonLines(u"json-lines"_s);
    const QCommandLineOption jobs(QStringList{u"j"_s, u"jobs"_s}, {}, u"n"_s, u"1"_s);
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s});
    parser.addOptions({speed, domains, json, jsonLines, jobs, help});

    // The program's name and "run" come first.
    if (!parser.parse(arguments.mid(1)))
        return RunOptionsAnswer{exitCodeUsage, usageError(parser.errorText())};
    if (parser.isSet(help))
        return RunOptionsAnswer{0, runHelpText()};
    // values() gives the default when the option is absent, so one entry means absent or given
    // once. Without the check value() would quietly take the last of several.
    if (parser.values(speed).size() > 1)
        return RunOptionsAnswer{exitCodeUsage, usageError(u"--speed is given more than once."_s)};

    if (parser.isSet(json) && parser.isSet(jsonLines))
        return RunOptionsAnswer{
            exitCodeUsage, usageError(u"--json and --json-lines cannot be used together."_s)};
    if (parser.values(jobs).size() > 1)
        return RunOptionsAnswer{exitCodeUsage, usageError(u"--jobs is given more than once."_s)};
    bool jobsRead = false;
    // toInt() clears the flag for text such as "2x" or a number too large for an int; 0 and 9 read
    // well and fall to the range check.
    const int jobCount = parser.value(jobs).toInt(&jobsRead);
    if (!jobsRead || jobCount < 1 || jobCount > mostJobs) {
        return RunOptionsAnswer{exitCodeUsage,
            usageError(u"--jobs takes a whole number from 1 to %1, not '%2'."_s.arg(mostJobs).arg(
                parser.value(jobs)))};
    }

    RunOptions options{.speed = parser.value(speed),
        .json = parser.isSet(json),
        .jsonLines = parser.isSet(jsonLines),
        .jobs = jobCount};
    for (const QString &domain : parser.positionalArguments())
        options.domains.append(domain);
    // --domains may be repeated, unlike --speed and --jobs; the files are read in the order given,
    // after the arguments. The first that fails ends the parse, and what was gathered goes with
    // `options`.
    for (const QString &path : parser.values(domains)) {
        if (const auto problem = readDomainsFile(path, options.domains))
            return RunOptionsAnswer{exitCodeUsage, usageError(*problem)};
    }
    // A file that adds nothing has already failed in readDomainsFile(), so this is for a command
    // line with neither an argument nor a file.
    if (options.domains.isEmpty())
        return RunOptionsAnswer{exitCodeUsage, usageError(u"no domain to run."_s)};
    return options;
}

// The limits and defaults in this text are written out by hand: a change to mostJobs, defaultSpeed
// or the default of --jobs has to be made here too.
QString runHelpText()
{
    return uR"(Usage: tarnel run [--speed SECONDS] [--jobs N] [--json | --json-lines] DOMAIN...
       tarnel run [--speed SECONDS] [--jobs N] [--json | --json-lines] --domains FILE

Runs each domain in turn, with no window and no display: each run is the
window's own, with the same checks, the same service, the 52 query pages
at the same spacing and the same run record.

Options:
  -s, --speed SECONDS  seconds a query page, 15 to 30 (default 15)
  -d, --domains FILE   the domains in FILE, one a line; "#" starts a comment,
                       blank lines are skipped; "-" reads standard input;
                       UTF-8 text of at most 32 MiB, lines of at most 4096
                       bytes
  -j, --jobs N         walk N domains at once, 1 to 8 (default 1); the next
                       domain starts as one ends. No query host gets two
                       requests from the program less than 5 seconds apart
      --json           print the summary as JSON on standard output, each
                       domain with its query pages
      --json-lines     print a JSON object a line on standard output as the
                       run goes: each page's result ("type":"page"), each
                       domain's end ("domain"), then the summary ("summary");
                       standard error keeps only errors
  -h, --help           show this text

Progress goes to standard error: on a terminal a live line a domain (bar,
pages, outcomes so far, time left), elsewhere a line a page. The summary,
a line a domain, follows on standard output (with --json on standard error,
and the JSON on standard output). A domain that fails or is refused is
reported and the others still run. Another process running the same domain
refuses it. --json and --json-lines do not go together.

SIGINT (Ctrl+C), SIGTERM, SIGHUP or SIGQUIT cancels the runs in progress, as
取消 does; each is recorded as cancelled, and the domains not yet started do
not run.

Exit status:
  0    every domain completed
  1    a domain failed, was refused or did not run
  2    the command line is wrong (the speed included)
  129  ended by SIGHUP
  130  ended by SIGINT
  131  ended by SIGQUIT
  143  ended by SIGTERM
)"_s;
}

} // namespace tarnel::cli
