// `tarnel run ...`: runs domains from the command line, one after another,
// with no window and no display (Qt's offscreen platform), through the
// window's own handlers, the real timer and the real browser pane.
#pragma once

#include "service/batch_query_server.h"

#include <string_view>

namespace tarnel::cli {

struct RunSetup {
    std::string_view remoteHost = {}; // empty: the built-in service
    // The walk and the timer run this many milliseconds to a second; tests run faster.
    int millisecondsPerSecond = service::BatchQueryServer::realMillisecondsPerSecond;
};

// Whether the command line asks for a run from the command line.
bool isRunCommand(int argc, char **argv);

// The whole of such a run, from the command line to the exit code.
int runFromCommandLine(int argc, char **argv, const RunSetup &setup);

} // namespace tarnel::cli
