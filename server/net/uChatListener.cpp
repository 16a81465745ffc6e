/*
 * Turns off Nagle's delay on an accepted socket and makes it non-blocking, then gives it to
 * OnAccepted, or closes it when no handler is set.
 */
#include "net/uChatListener.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

void TChatListener::incomingConnection(qintptr descriptor) {
    const int fd = static_cast<int>(descriptor);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (OnAccepted)
        OnAccepted(fd);
    else
        ::close(fd);
}
