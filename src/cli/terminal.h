// Whether a stream is a terminal, and how wide it is: the command-line run
// draws a live line there and writes plain lines everywhere else.
#pragma once

#include <cstdio>

namespace tarnel::cli {

bool isTerminal(std::FILE *stream);

// The terminal's width in columns; 80 when it cannot be told.
int terminalColumns(std::FILE *stream);

} // namespace tarnel::cli
