/*
 * Turns the arguments of a command-line run into either the options to run with or an answer
 * holding a text and an exit code. Nothing here prints or exits; that is left to the caller. The
 * parser checks the syntax first, then help is answered, and only then are the speed's count and
 * the domains looked at. Domains files are read during parsing, so an unreadable or empty one ends
 * it before any domain runs.
 */
#include "app/run_options.h"

#include <QCommandLineParser>
#include <QFile>

#include <cstdio>

namespace tarnel::app {

namespace {

using namespace Qt::StringLiterals;

// Adds the command's name and the line break, so callers pass a bare sentence.
QString usageError(const QString &text)
{
    return u"tarnel run: %1 (see tarnel run --help)\n"_s.arg(text);
}

// The file's bytes, or the reason they cannot be had.
std::variant<QByteArray, QString> readDomainsFile(const QString &path)
{
    // For "-" the file object has no name, which is why the error text quotes the path as given.
    // Otherwise the comma expression sets the name before it opens the file.
    QFile file;
    const bool opened = path == u"-"_s ? file.open(stdin, QIODevice::ReadOnly)
                                       : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        return u"cannot read the domains file '%1': %2."_s.arg(path, file.errorString());
    return file.readAll();
}

} // namespace

QStringList domainsOfFile(const QByteArray &contents)
{
    QStringList domains;
    for (QString line : QString::fromUtf8(contents).split(u'\n')) {
        // The comment is cut before trimming, so "  # old" shrinks to blanks and is dropped, and
        // "a.example # main" yields "a.example". Duplicates are kept.
        if (const qsizetype comment = line.indexOf(u'#'); comment >= 0)
            line.truncate(comment);
        line = line.trimmed(); // a CR of a Windows line end too
        if (!line.isEmpty())
            domains.append(line);
    }
    return domains;
}

std::variant<RunOptions, RunOptionsAnswer> parseRunOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    // With this mode "-json" means "--json", not the four short options j, s, o and n.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption speed(
        QStringList{u"s"_s, u"speed"_s}, {}, u"seconds"_s, QString::fromLatin1(defaultSpeed));
    const QCommandLineOption domains(QStringList{u"d"_s, u"domains"_s}, {}, u"file"_s);
    const QCommandLineOption json(u"json"_s);
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s});
    parser.addOptions({speed, domains, json, help});

    // The program's name and "run" come first.
    if (!parser.parse(arguments.mid(1)))
        return RunOptionsAnswer{exitCodeUsage, usageError(parser.errorText())};
    // Help comes after a successful parse, so an unknown option next to --help is still a usage
    // error. It comes before the domain checks, so it needs no domain.
    if (parser.isSet(help))
        return RunOptionsAnswer{0, runHelpText()};
    // An absent option yields its default as a single value, so a size above one means it was
    // really given twice.
    if (parser.values(speed).size() > 1)
        return RunOptionsAnswer{exitCodeUsage, usageError(u"--speed is given more than once."_s)};

    RunOptions options{.speed = parser.value(speed), .json = parser.isSet(json)};
    options.domains = parser.positionalArguments();
    // Files are taken in the order of their options, after all positional domains, even those
    // typed behind an option. An empty file is an error even when other domains were given.
    for (const QString &path : parser.values(domains)) {
        auto contents = readDomainsFile(path);
        if (const auto *error = std::get_if<QString>(&contents))
            return RunOptionsAnswer{exitCodeUsage, usageError(*error)};
        const QStringList fromFile = domainsOfFile(std::get<QByteArray>(contents));
        if (fromFile.isEmpty())
            return RunOptionsAnswer{exitCodeUsage, usageError(u"no domain in '%1'."_s.arg(path))};
        options.domains += fromFile;
    }
    // Reached with an empty list only when there was neither a positional domain nor a file.
    if (options.domains.isEmpty())
        return RunOptionsAnswer{exitCodeUsage, usageError(u"no domain to run."_s)};
    return options;
}

QString runHelpText()
{
    // The figures in this text are literal: a change of defaultSpeed has to be made here too.
    return uR"(Usage: tarnel run [--speed SECONDS] [--json] DOMAIN...
       tarnel run [--speed SECONDS] [--json] --domains FILE

Runs each domain in turn, with no window and no display: each run is the
window's own, with the same checks, the same service, the 52 query pages
at the same spacing and the same run record.

Options:
  -s, --speed SECONDS  seconds a query page, 15 to 30 (default 15)
  -d, --domains FILE   the domains in FILE, one a line; "#" starts a comment,
                       blank lines are skipped; "-" reads standard input
      --json           print the summary as JSON on standard output
  -h, --help           show this text

Progress goes to standard error: on a terminal a live line a domain (bar,
pages, outcomes so far, time left), elsewhere a line a page. The summary,
a line a domain, follows on standard output (with --json on standard error,
and the JSON on standard output). A domain that fails or is refused is
reported and the others still run. Another process running the same domain
refuses it.

SIGINT (Ctrl+C) or SIGTERM cancels the run in progress, as 取消 does; it is
recorded as cancelled, and the domains after it do not run.

Exit status:
  0    every domain completed
  1    a domain failed, was refused or did not run
  2    the command line is wrong (the speed included)
  130  ended by SIGINT
  143  ended by SIGTERM
)"_s;
}

} // namespace tarnel::app
