// `tarnel run` as the program makes it, for the command-line run tests: the
// suite's stand-in settings with the built-in service, and the walk and the
// timer at 10 ms a second, so that a whole 52-page run takes seconds. The
// program itself has no way to run faster than real time.
#include "cli/command_line_run.h"

int main(int argc, char **argv)
{
    return tarnel::cli::runFromCommandLine(
        argc, argv, {.remoteHost = {}, .millisecondsPerSecond = 10});
}
