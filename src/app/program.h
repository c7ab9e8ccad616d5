// The program as a whole, from process start to exit code.
#pragma once

#include "contract/settings.h"
#include "service/batch_query_server.h"

#include <string_view>

namespace tarnel::app {

struct ProgramSetup {
    std::string_view remoteHost = settings::batchQueryHost; // empty: the built-in service
    // The walk and the window's timer run this many milliseconds to a
    // second; a test's build of the program runs faster, the program never.
    int millisecondsPerSecond = service::BatchQueryServer::realMillisecondsPerSecond;
};

// The command line holds only --help, --version and --history
// (command_line.h); with nothing on it the window starts.
int runProgram(int argc, char **argv, const ProgramSetup &setup = {});

} // namespace tarnel::app
