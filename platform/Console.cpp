/*
 * Wraps the standard streams' system calls for the command-line tools.
 */
#include "Console.h"

#include "posix/Descriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace parvex {

bool EnsureStandardStreams() {
    // open returns the lowest free number, so going upwards puts each null device on exactly the
    // stream that was closed.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF && ::open("/dev/null", O_RDWR) != fd)
            return false;
    return true;
}

bool IsTerminal(int stream) {
    return ::isatty(stream) == 1;
}

int WriteToStream(int stream, const void* data, std::int64_t count) {
    return WriteFully(stream, data, count);
}

} // namespace parvex
