/*
 * Hands the command line to runProgram and returns its exit code.
 */
#include "app/program.h"

int main(int argc, char **argv)
{
    return tarnel::app::runProgram(argc, argv);
}
