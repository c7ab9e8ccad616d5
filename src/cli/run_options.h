// The command line of `tarnel run`: the domains to run, one after another,
// the speed and how to report. Read before anything of the toolkit starts.
#pragma once

#include "cli/domain_list.h"

#include <QString>
#include <QStringList>

#include <variant>

namespace tarnel::cli {

struct RunOptions {
    DomainList domains = {}; // in the order given: the arguments, then each file's lines
    QString speed = {}; // as typed; the run controller checks it as the window's box
    bool json = false; // the summary as one JSON document at the end
    bool jsonLines = false; // a JSON line a page and a domain as they come, then the summary's
    int jobs = 1; // domains walking at once
};

// The program asked for help, or the command line is wrong: the text to
// print and the exit code (0 for help on stdout, 2 for an error on stderr).
struct RunOptionsAnswer {
    int exitCode = 0;
    QString text = {};
};

inline constexpr char defaultSpeed[] = "15";
inline constexpr int exitCodeUsage = 2;
inline constexpr int mostJobs = 8;

// `arguments` start with the program's name and "run".
std::variant<RunOptions, RunOptionsAnswer> parseRunOptions(const QStringList &arguments);

// The part of `tarnel --help` that tells of runs from the command line.
QString runHelpText();

} // namespace tarnel::cli
