/*
 * Half-closes a POSIX socket with SHUT_WR; a negative descriptor is left alone.
 */
#include "service/socket_shutdown.h"

#include <sys/socket.h>

namespace tarnel::service {

void shutdownSending(qintptr socketDescriptor)
{
    if (socketDescriptor >= 0)
        ::shutdown(int(socketDescriptor), SHUT_WR);
}

} // namespace tarnel::service
