// The program as a whole, from process start to exit code.
#pragma once

namespace tarnel::app {

// Command line and environment are not the program's to read; only the
// toolkit takes what it needs of them.
int runProgram(int argc, char **argv);

} // namespace tarnel::app
