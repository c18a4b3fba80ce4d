#pragma once

#include <cstdint>
#include <string>

namespace parvex {

// The temporary names of files being published: ".parvex-PID-RANDOM.tmp" in the target's
// folder, each held under an exclusive flock by its writer for as long as it is open. A
// later run can so tell a temporary whose writer is gone from one still being written.

// A fresh temporary name in folder (which ends in '/').
std::string TemporaryName(const std::string& folder);
// Whether name (without folder) is one of those, and the writer's process id.
bool IsTemporaryName(const std::string& name, std::int64_t& writer);
// Removes the temporaries in folder whose writer has gone: its process no longer exists
// and nothing holds its lock. Anything else, and any failure, leaves the folder as it is.
int ClearAbandonedTemporaries(const std::string& folder);

} // namespace parvex
