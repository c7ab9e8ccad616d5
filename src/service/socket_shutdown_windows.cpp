/*
 * Half-closes a Winsock socket with SD_SEND; a negative descriptor is left alone.
 */
#include "service/socket_shutdown.h"

#include <winsock2.h>

namespace tarnel::service {

void shutdownSending(qintptr socketDescriptor)
{
    if (socketDescriptor >= 0)
        ::shutdown(SOCKET(socketDescriptor), SD_SEND);
}

} // namespace tarnel::service
