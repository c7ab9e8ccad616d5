#include "cli/terminal.h"

#include <io.h>
#include <windows.h>

namespace tarnel::cli {

namespace {

constexpr int fallbackColumns = 80;

} // namespace

bool isTerminal(std::FILE *stream)
{
    return ::_isatty(::_fileno(stream)) != 0;
}

int terminalColumns(std::FILE *stream)
{
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    if (::GetConsoleScreenBufferInfo(handle, &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return fallbackColumns;
}

} // namespace tarnel::cli
