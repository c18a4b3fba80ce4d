#pragma once

#include "JobErrors.h"
#include "SliceArgs.h"
#include "TerminalOutput.h"

#include <functional>
#include <string>
#include <vector>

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

// The steps of a tool's job between its preparation and its end, the same in both tools.
struct JobSteps {
    std::function<std::vector<std::string>()> prepare; // checks and questions; the header
    std::function<void()> start;                       // the progress display
    std::function<void()> run;
    std::function<int()> completed; // the closing lines and status of a run not canceled
    std::function<int()> canceled;
    // A job error in run or completed; without it the error goes on to the caller.
    std::function<int(const t_Error&)> failed;
};

// Prepares the job and writes the report's header, then runs it unless a signal came
// meanwhile, wipes the progress line and ends as completed or canceled. cancelRequested is
// the flag the job's host and run watch.
int RunJobSteps(TerminalOutput& terminal, volatile bool& cancelRequested, const JobSteps& steps);

// One whole job, step for step as the window's GO button runs it: job input, checks,
// planning, the overwrite question, the report header, the writer, the closing line.
// Never throws.
int RunSliceJob(const SliceOptions& options, TerminalOutput& terminal);

} // namespace parvex::cli
