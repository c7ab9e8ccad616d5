// Who the process runs as. The one operating-system call behind it lives in a
// file per platform, chosen in CMakeLists.txt.
#pragma once

namespace tarnel::browser {

// True when the process has the super-user's rights, under which Chromium's
// sandbox will not start.
bool runningAsRoot();

} // namespace tarnel::browser
