#pragma once

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace parvex::test {

// Call counters and behaviour of the failing system calls that fault tests put behind the
// system-call seam; plain globals because the hooks are plain function pointers.
inline int gCalls = 0;
inline int gFailOnCall = 0;
inline int gErrno = 0;

// The gFailOnCall-th read or write (counted together) fails with gErrno.
inline ssize_t FailingRead(int fd, void* buf, size_t n) {
    if (++gCalls == gFailOnCall) return errno = gErrno, -1;
    return ::read(fd, buf, n);
}
inline ssize_t FailingWrite(int fd, const void* buf, size_t n) {
    if (++gCalls == gFailOnCall) return errno = gErrno, -1;
    return ::write(fd, buf, n);
}

} // namespace parvex::test
