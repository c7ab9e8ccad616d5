// The program as a whole, from process start to exit code.
#pragma once

namespace tarnel::app {

// The command line holds only --help, --version and --history
// (command_line.h); with nothing on it the window starts.
int runProgram(int argc, char **argv);

} // namespace tarnel::app
