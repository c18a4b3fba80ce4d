#include "CancelSignal.h"

#include <csignal>

namespace parvex::cli {

namespace {

volatile std::sig_atomic_t gCancelSignal = 0;

extern "C" void NoteCancel(int signalNumber) {
    gCancelSignal = signalNumber;
}

} // namespace

void InstallCancelHandlers() {
    struct sigaction action {};
    action.sa_handler = NoteCancel;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: our own read and write loops retry an interrupted call, and nothing
    // else should sit out a cancel inside the kernel.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool CancelSignalled() {
    return gCancelSignal != 0;
}

} // namespace parvex::cli
