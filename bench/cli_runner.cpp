// `tarnel run` as the program makes it, with the bench's stand-in settings
// and the built-in service's walk and timer scaled: --scale=<ms a second>
// first, then the run's own command line ("run", options, domains).
#include "cli/command_line_run.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    constexpr char scaleOption[] = "--scale=";
    int millisecondsPerSecond = 1000;
    if (argc > 1 && std::strncmp(argv[1], scaleOption, sizeof scaleOption - 1) == 0) {
        millisecondsPerSecond = std::atoi(argv[1] + sizeof scaleOption - 1);
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    return tarnel::cli::runFromCommandLine(
        argc, argv, {.remoteHost = {}, .millisecondsPerSecond = millisecondsPerSecond});
}
