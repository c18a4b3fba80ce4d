#include "JoinRun.h"

#include "CliHost.h"
#include "JoinJob.h"
#include "JoinProgress.h"
#include "JoinReport.h"
#include "JoinWriter.h"
#include "SliceRun.h"
#include "SysUtils.h"

#include <exception>

namespace parvex::cli {

namespace {

// Nobody is there to name the joined file; the notice says how to.
class JoinCliHost : public CliHost {
  public:
    using CliHost::CliHost;
    // An Ok box adds no Yes or No to the notice, and the name argument stays untouched.
    bool AskFileName(const std::string&, const std::string&, std::string&) override {
        MessageBox("No file of the slice set names the joined file: name it with --output.", "",
                   MsgButtons::Ok);
        return false;
    }
};

int Finish(TerminalOutput& terminal, const std::vector<std::string>& lines, int status) {
    for (const std::string& line : lines)
        terminal.ReportLine(line);
    return status;
}

int RunJob(const JoinOptions& options, TerminalOutput& terminal) {
    JoinJob job;
    volatile bool cancelRequested = false;
    JoinCliHost host(terminal, options.answerYes, cancelRequested);
    JoinProgress progress(terminal);
    job.setFile = options.setFile;
    job.outputPath = options.output;
    job.verifyOnly = options.verifyOnly;
    job.repair = options.repair;
    job.notifyWindow = &progress;

    JobSteps steps;
    steps.prepare = [&] {
        terminal.KnowNames({options.setFile, options.output});
        PrepareJoin(job, host);
        terminal.KnowNames({job.outputPath});
        return JoinReportHeaderLines(job);
    };
    steps.start = [&] { progress.Start(JoinTotalBytes(job)); };
    steps.run = [&] { RunJoin(job, &cancelRequested, host); };
    steps.completed = [&] {
        return Finish(terminal, JoinClosingLines(job),
                      JoinSucceeded(job) ? kExitCompleted : kExitFailed);
    };
    steps.canceled = [&] { return Finish(terminal, {"", kJoinCanceledLine}, kExitCanceled); };
    return RunJobSteps(terminal, cancelRequested, steps);
}

} // namespace

int RunJoinJob(const JoinOptions& options, TerminalOutput& terminal) {
    return RunReported(terminal, [&] { return RunJob(options, terminal); });
}

} // namespace parvex::cli
