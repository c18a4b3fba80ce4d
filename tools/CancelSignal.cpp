#include "CancelSignal.h"

#include "Signals.h"

namespace parvex::cli {

void InstallCancelHandlers() {
    WatchCancelRequests();
}

bool CancelSignalled() {
    return CancelRequested();
}

} // namespace parvex::cli
