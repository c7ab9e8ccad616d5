#include "cli/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace tarnel::cli {

namespace {

constexpr int fallbackColumns = 80;

} // namespace

bool isTerminal(std::FILE *stream)
{
    return ::isatty(::fileno(stream)) == 1;
}

int terminalColumns(std::FILE *stream)
{
    winsize size = {};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return fallbackColumns;
}

} // namespace tarnel::cli
