#pragma once

#include "JoinArgs.h"
#include "TerminalOutput.h"

namespace parvex::cli {

// One whole join or verify run: the set and the output checked, the report header, the run,
// the closing line. Exit statuses as parvex-slice's (SliceRun.h); a damaged slice is 1.
// Never throws.
int RunJoinJob(const JoinOptions& options, TerminalOutput& terminal);

} // namespace parvex::cli
