/*
 * Goes by the effective user id, so a set-uid-root start counts too.
 */
#include "browser/process_user.h"

#include <unistd.h>

namespace tarnel::browser {

bool runningAsRoot()
{
    return geteuid() == 0;
}

} // namespace tarnel::browser
