// pidfd_open and pidfd_send_signal: glibc 2.36's <sys/pidfd.h> declares them without C
// linkage for C++.
#pragma once

extern "C" {
#include <sys/pidfd.h>
}
