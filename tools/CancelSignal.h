#pragma once

namespace parvex::cli {

// SIGINT and SIGTERM only note that a cancel was asked for; the host's message pump turns
// that into the run's cancel flag, as the window's Cancel button does. A second signal
// ends the program at once, for a run stuck in a write that never returns. A signal the
// caller ignored is left ignored.
void InstallCancelHandlers();
bool CancelSignalled();

} // namespace parvex::cli
