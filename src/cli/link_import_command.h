// `tarnel import-links FILE...`: takes what the search engines' webmaster
// tools exported of the links to the user's site into the history, a file a
// transaction, and says of each how many links it read and how many match
// the history's query pages. No display, no engine.
#pragma once

#include <QString>

namespace tarnel::cli {

// Whether the command line asks for an import.
bool isImportLinksCommand(int argc, char **argv);

// The whole import, from the command line to the exit code: 0 every file
// imported (or imported before), 1 a file refused or the history not
// writable, 2 a wrong command line.
int importLinksFromCommandLine(int argc, char **argv);

// The part of `tarnel --help` that tells of it.
QString importLinksHelpText();

} // namespace tarnel::cli
