/* Test stand-in for a nearly full disk, preloaded into a child process: writes to files
   under $PE_FAILWRITE_DIR share $PE_FAILWRITE_FREE bytes; the write that crosses the limit
   is cut short and later ones fail with ENOSPC, as on a real file system. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static atomic_llong freeBytes = -1;

static int watched(int fd)
{
    const char *dir = getenv("PE_FAILWRITE_DIR");
    if (!dir || !*dir)
        return 0;
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = '\0';
    const size_t len = strlen(dir);
    return strncmp(target, dir, len) == 0 && (target[len] == '/' || target[len] == '\0');
}

/* How many of `count` bytes the disk takes: 0 sets ENOSPC. */
static size_t allowance(size_t count)
{
    long long left = atomic_load(&freeBytes);
    if (left < 0) {
        const char *text = getenv("PE_FAILWRITE_FREE");
        long long initial = text ? atoll(text) : 0;
        long long expected = -1;
        atomic_compare_exchange_strong(&freeBytes, &expected, initial < 0 ? 0 : initial);
        left = atomic_load(&freeBytes);
    }
    for (;;) {
        const size_t take = (long long)count < left ? count : (size_t)left;
        if (atomic_compare_exchange_weak(&freeBytes, &left, left - (long long)take)) {
            if (take == 0 && count > 0)
                errno = ENOSPC;
            return take;
        }
    }
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void *buf, size_t count)
{
    if (count > 0 && watched(fd)) {
        count = allowance(count);
        if (count == 0)
            return -1;
    }
    return NEXT(write)(fd, buf, count);
}

ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset)
{
    if (count > 0 && watched(fd)) {
        count = allowance(count);
        if (count == 0)
            return -1;
    }
    return NEXT(pwrite)(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void *buf, size_t count, off_t offset)
{
    if (count > 0 && watched(fd)) {
        count = allowance(count);
        if (count == 0)
            return -1;
    }
    return NEXT(pwrite64)(fd, buf, count, offset);
}

ssize_t writev(int fd, const struct iovec *iov, int iovcnt)
{
    if (watched(fd)) {
        size_t total = 0;
        for (int i = 0; i < iovcnt; ++i)
            total += iov[i].iov_len;
        if (total > 0 && allowance(total) < total) {
            /* Simplest honest model: a vector write either fits or fails. */
            errno = ENOSPC;
            return -1;
        }
    }
    return NEXT(writev)(fd, iov, iovcnt);
}
