// The window program as the program makes it, for the tests and the picture
// of the result box: the suite's stand-in settings with the built-in
// service, and the walk and the window's timer at 10 ms a second, so that a
// whole 52-page run takes seconds. The program itself has no way to run
// faster than real time.
#include "app/program.h"

int main(int argc, char **argv)
{
    return tarnel::app::runProgram(argc, argv, {.remoteHost = {}, .millisecondsPerSecond = 10});
}
