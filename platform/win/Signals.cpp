#include "Signals.h"

#include "WinCommon.h"

#include <atomic>

namespace parvex {

namespace {

std::atomic<int> gCancelEvents{0};

// Ctrl+C and Ctrl+Break are the interrupt, closing the console window and ending the session
// the termination request. The first only notes a cancel; a later one is left to the
// system's own handler, which ends the program, as the POSIX handler gives way to the
// default action.
BOOL WINAPI NoteCancel(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        return gCancelEvents.fetch_add(1) == 0 ? TRUE : FALSE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The system ends the program as soon as this returns: the run gets the few
        // seconds the system grants to clean up its files.
        if (gCancelEvents.fetch_add(1) == 0) ::Sleep(4000);
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

// Windows has neither a file-size signal nor a broken-pipe signal: those writes fail anyway.
void IgnoreFileSizeLimit() {}
void IgnoreBrokenPipe() {}

// A Ctrl+C that the caller set to be ignored (a process started in a group of its own)
// reaches no handler, so it stays ignored.
void WatchCancelRequests() {
    ::SetConsoleCtrlHandler(NoteCancel, TRUE);
}

bool CancelRequested() {
    return gCancelEvents.load() != 0;
}

} // namespace parvex
