#include "SliceRun.h"

#include "CancelSignal.h"
#include "CliCleanup.h"
#include "CliHost.h"
#include "GroupDigits.h"
#include "PathStyle.h"
#include "PrepareJob.h"
#include "SliceProgress.h"
#include "SourceWatch.h"
#include "SysUtils.h"
#include "TargetList.h"

#include <exception>

namespace parvex::cli {

namespace {

// The writer raises nothing for a source that ends before the plan does; its slices are
// then short, and the run must not be reported as a success.
void RefuseShortSlices(const SliceJob& job, const SliceProgress& progress) {
    const SliceTarget* shortTarget = progress.FirstShortTarget(job.targets);
    if (!shortTarget) return;
    RaiseComposed("The source file ended early: slice \"" + shortTarget->fileName + "\" holds " +
                  GroupedNumber(progress.BytesCopiedInto(*shortTarget)) + " of " +
                  GroupedNumber(shortTarget->size) + " bytes.");
}

void RefuseChangedSource(const SliceJob& job) {
    if (job.sourceChanged) RaiseComposed(kSourceChangedText);
}

// On a command line a name without a folder names a file in the current one; the job's rules
// would take its empty folder part for a folder that is not there and offer to create it.
JobInputTexts InCurrentFolder(JobInputTexts texts) {
    if (!texts.sliceName.empty() && ExtractFilePath(texts.sliceName).empty())
        texts.sliceName = std::string(".") + PreferredSeparator() + texts.sliceName;
    return texts;
}

int Finish(TerminalOutput& terminal, const char* closingLine, int status) {
    terminal.ReportLine("");
    terminal.ReportLine(closingLine);
    return status;
}

int RunJob(const SliceOptions& options, TerminalOutput& terminal) {
    SliceJob job;
    volatile bool cancelRequested = false;
    CliHost host(terminal, options.answerYes, cancelRequested);
    SliceProgress progress(terminal);

    WriteOptions writeOptions;
    writeOptions.checksumFile = options.checksums;
    writeOptions.joinScript = options.joinScript;
    writeOptions.recoveryBlocks = options.recoveryBlocks;
    JobSteps steps;
    steps.prepare = [&] {
        terminal.KnowNames({options.texts.source, options.texts.sliceName});
        PrepareJob(job, InCurrentFolder(options.texts), &progress, host, writeOptions);
        return ReportHeaderLines(job, writeOptions);
    };
    steps.start = [&] { progress.Start(job); };
    steps.run = [&] { WriteSlices(job, &cancelRequested, host, writeOptions); };
    steps.completed = [&] {
        RefuseShortSlices(job, progress);
        RefuseChangedSource(job);
        return Finish(terminal, kCompletedLine, kExitCompleted);
    };
    steps.canceled = [&] {
        Finish(terminal, kCanceledLine, kExitCanceled);
        OfferCleanup(job, host, progress);
        return kExitCanceled;
    };
    steps.failed = [&](const t_Error& error) {
        int status = ReportFailure(terminal, JobErrorText(error));
        OfferCleanup(job, host, progress);
        return status;
    };
    return RunJobSteps(terminal, cancelRequested, steps);
}

} // namespace

int ReportFailure(TerminalOutput& terminal, const std::string& text) {
    terminal.Notice("Error: " + text);
    return kExitFailed;
}

int RunJobSteps(TerminalOutput& terminal, volatile bool& cancelRequested, const JobSteps& steps) {
    for (const std::string& line : steps.prepare())
        terminal.ReportLine(line);
    // Unlike the window's ESC before a run, a signal that came while the job was prepared
    // is meant for this run: it stops before any file is touched.
    cancelRequested = CancelSignalled();
    steps.start();
    try {
        if (!cancelRequested) steps.run();
        terminal.ClearProgress();
        if (!cancelRequested) return steps.completed();
    } catch (const t_Error& error) {
        if (!steps.failed) throw;
        return steps.failed(error);
    }
    return steps.canceled();
}

int RunReported(TerminalOutput& terminal, const std::function<int()>& job) {
    int status = kExitFailed;
    try {
        status = job();
    } catch (const t_Error& error) {
        status = ReportFailure(terminal, JobErrorText(error));
    } catch (const std::exception& e) {
        status = ReportFailure(terminal, e.what());
    } catch (...) {
        status = ReportFailure(terminal, "An unexpected failure ended the job.");
    }
    terminal.EndReport(status == kExitCompleted);
    if (status == kExitCompleted && terminal.ReportWriteError() != 0)
        return ReportFailure(terminal, "Unable to write the report: " +
                                           SysErrorMessage(terminal.ReportWriteError()));
    return status;
}

int RunSliceJob(const SliceOptions& options, TerminalOutput& terminal) {
    return RunReported(terminal, [&] { return RunJob(options, terminal); });
}

} // namespace parvex::cli
