// A number with at most one file descriptor beside it, over a Unix socket (SCM_RIGHTS):
// how the server hands a new session's socket to the worker template and gets the
// session worker's pidfd back.
#pragma once

#include <QtGlobal>

#include <sys/types.h>

namespace DescriptorPassing {

// Sends `number` with `fd` (none when negative) as one message; false with errno set.
bool send(int socket, quint64 number, int fd);

// Receives one such message without waiting when `socket` is non-blocking. Returns the
// bytes of the message (0: the peer has gone; -1 with errno set), the number and the
// descriptor, close-on-exec, or -1 when none came. A message of another size is
// returned as it is, its descriptor closed: the caller ignores it.
ssize_t receive(int socket, quint64 *number, int *fd);

} // namespace DescriptorPassing
