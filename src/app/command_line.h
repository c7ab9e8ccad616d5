// The program's command line: --help and --version, answered without a
// display and before the browser engine starts.
#pragma once

#include <optional>

namespace tarnel::app {

// With nothing on the command line there is nothing to answer and the window
// starts. Otherwise prints the help, the version and build settings, or a
// one-line error, and returns the exit code: 0, or 2 for a bad command line.
std::optional<int> answerCommandLine(int argc, char **argv);

} // namespace tarnel::app
