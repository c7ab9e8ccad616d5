#include "browser/process_user.h"

namespace tarnel::browser {

// Chromium's sandbox runs for administrators too on Windows, so there is no
// user for whom it has to be switched off.
bool runningAsRoot()
{
    return false;
}

} // namespace tarnel::browser
