#pragma once

#include "CliArgs.h"
#include "TerminalOutput.h"

namespace parvex::cli {

enum ExitStatus : int {
    kExitCompleted = 0, // every slice written whole
    kExitFailed = 1,    // a job error or any other failure
    kExitUsage = 2,
    kExitCanceled = 130, // as a shell reports a program ended by SIGINT
};

// One whole job, step for step as the window's GO button runs it: job input, checks,
// planning, the overwrite question, the report header, the writer, the closing line.
// Never throws.
int RunSliceJob(const CliOptions& options, TerminalOutput& terminal);

} // namespace parvex::cli
