#pragma once

#include "SliceArgs.h"
#include "TerminalOutput.h"

#include <functional>
#include <string>

namespace parvex::cli {

enum ExitStatus : int {
    kExitCompleted = 0, // every slice written whole
    kExitFailed = 1,    // a job error or any other failure
    kExitUsage = 2,
    kExitCanceled = 130, // as a shell reports a program ended by SIGINT
};

// "Error: text" on standard error; the status of a failed job.
int ReportFailure(TerminalOutput& terminal, const std::string& text);

// Runs one job of a tool: whatever it throws becomes an error line and a failed status, and
// a completed job whose report could not be written is a failure too. Never throws.
int RunReported(TerminalOutput& terminal, const std::function<int()>& job);

// One whole job, step for step as the window's GO button runs it: job input, checks,
// planning, the overwrite question, the report header, the writer, the closing line.
// Never throws.
int RunSliceJob(const SliceOptions& options, TerminalOutput& terminal);

} // namespace parvex::cli
