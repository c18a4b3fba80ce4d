#include "CancelSignal.h"

#include "Console.h"

namespace parvex::cli {

void InstallCancelHandlers() {
    WatchCancelRequests();
}

bool CancelSignalled() {
    return CancelRequested();
}

} // namespace parvex::cli
