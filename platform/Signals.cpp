#include "Signals.h"

#include <csignal>
#include <initializer_list>

namespace parvex {

namespace {

volatile std::sig_atomic_t gCancelSignal = 0;

extern "C" void NoteCancel(int signalNumber) {
    gCancelSignal = signalNumber;
}

} // namespace

void IgnoreFileSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
}

void IgnoreBrokenPipe() {
    std::signal(SIGPIPE, SIG_IGN);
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
