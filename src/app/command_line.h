// The program's command line: --help and --version, answered without a
// display and before the browser engine starts, and --history, which starts
// the history window instead of the main window.
#pragma once

#include <optional>

namespace tarnel::app {

enum class StartWith { mainWindow, historyWindow };

// With nothing on the command line there is nothing to answer and the window
// starts. Otherwise prints the help, the version and build settings, or a
// one-line error, and returns the exit code: 0, or 2 for a bad command line.
// With --history it answers nothing and sets `startWith`.
std::optional<int> answerCommandLine(int argc, char **argv, StartWith *startWith = nullptr);

} // namespace tarnel::app
