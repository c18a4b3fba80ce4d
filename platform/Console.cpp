#include "Console.h"

#include "posix/Descriptors.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace parvex {

namespace {

volatile std::sig_atomic_t gCancelSignal = 0;

extern "C" void NoteCancel(int signalNumber) {
    gCancelSignal = signalNumber;
}

} // namespace

bool EnsureStandardStreams() {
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

void IgnoreBrokenPipeAndSizeLimit() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void WatchCancelRequests() {
    struct sigaction action {};
    action.sa_handler = NoteCancel;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: our own read and write loops retry an interrupted call, and nothing
    // else should sit out a cancel inside the kernel.
    action.sa_flags = SA_RESETHAND;
    for (int signalNumber : {SIGINT, SIGTERM}) {
        struct sigaction inherited {};
        // A signal the caller set to be ignored (nohup and the like) stays ignored.
        if (sigaction(signalNumber, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        sigaction(signalNumber, &action, nullptr);
    }
}

bool CancelRequested() {
    return gCancelSignal != 0;
}

} // namespace parvex
