/*
 * Readies descriptors 0 to 2 for a run and prints short texts on standard output.
 */
#include "StandardStreams.h"

#include "SliceRun.h"
#include "TerminalOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace parvex::cli {

bool EnsureStandardDescriptors() {
    // Ascending order matters: open returns the lowest free descriptor, which must be fd.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF && ::open("/dev/null", O_RDWR) != fd)
            return false;
    return true;
}

int PrintInfo(const std::string& text) {
    return WriteAll(STDOUT_FILENO, text) == 0 ? kExitCompleted : kExitFailed;
}

} // namespace parvex::cli
