// Passing descriptors over Unix sockets.
#include "descriptorpassing.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace DescriptorPassing {

// The number travels as the data bytes; the descriptor goes as an SCM_RIGHTS control message only
// when fd >= 0. MSG_NOSIGNAL makes a vanished peer fail with EPIPE instead of raising SIGPIPE.
bool send(int socket, quint64 number, int fd)
{
    iovec data{&number, sizeof number};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    // Aligned for cmsghdr so that CMSG_FIRSTHDR and CMSG_DATA may be used on this buffer.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    }
    for (;;) {
        const ssize_t sent = sendmsg(socket, &message, MSG_NOSIGNAL);
        // A short send is reported as EMSGSIZE, so a false return always comes with errno set.
        if (sent == ssize_t(sizeof number))
            return true;
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent >= 0)
            errno = EMSGSIZE;
        return false;
    }
}

ssize_t receive(int socket, quint64 *number, int *fd)
{
    *fd = -1;
    iovec data{number, sizeof *number};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = -1;
    do
        got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return got;
    // Descriptors beyond the one expected never arrive: the kernel closes what does not fit.
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        // Skips control messages of any other kind or size.
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS
            || header->cmsg_len != CMSG_LEN(sizeof(int)))
            continue;
        std::memcpy(fd, CMSG_DATA(header), sizeof *fd);
    }
    // A message that was not exactly 8 bytes, or was truncated, is ignored by the caller, so its
    // descriptor is closed here rather than leaked.
    if ((got != ssize_t(sizeof *number) || (message.msg_flags & MSG_TRUNC)) && *fd >= 0) {
        close(*fd);
        *fd = -1;
    }
    return got;
}

} // namespace DescriptorPassing
