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
    terminal.KnowNames({options.texts.source, options.texts.sliceName});
    PrepareJob(job, InCurrentFolder(options.texts), &progress, host, writeOptions);
    for (const std::string& line : ReportHeaderLines(job, writeOptions))
        terminal.ReportLine(line);
    // Unlike the window's ESC before a run, a signal that came while the job was prepared
    // is meant for this run: it stops before any file is touched.
    cancelRequested = CancelSignalled();
    progress.Start(job);
    try {
        if (!cancelRequested) WriteSlices(job, &cancelRequested, host, writeOptions);
        terminal.ClearProgress();
        if (!cancelRequested) RefuseShortSlices(job, progress);
        if (!cancelRequested) RefuseChangedSource(job);
    } catch (const t_Error& error) {
        int status = ReportFailure(terminal, JobErrorText(error));
        OfferCleanup(job, host, progress);
        return status;
    }
    if (!cancelRequested) return Finish(terminal, kCompletedLine, kExitCompleted);
    Finish(terminal, kCanceledLine, kExitCanceled);
    OfferCleanup(job, host, progress);
    return kExitCanceled;
}

} // namespace

int ReportFailure(TerminalOutput& terminal, const std::string& text) {
    terminal.Notice("Error: " + text);
    return kExitFailed;
}

int RunReported(TerminalOutput& terminal, const std::function<int()>& job) {
    int status = kExitFailed;
    try {
        status = job();
    } catch (const t_Error& error) {
        return ReportFailure(terminal, JobErrorText(error));
    } catch (const std::exception& e) {
        return ReportFailure(terminal, e.what());
    } catch (...) {
        return ReportFailure(terminal, "An unexpected failure ended the job.");
    }
    terminal.FlushReport();
    if (status == kExitCompleted && terminal.ReportWriteError() != 0)
        return ReportFailure(terminal, "Unable to write the report: " +
                                           SysErrorMessage(terminal.ReportWriteError()));
    return status;
}

int RunSliceJob(const SliceOptions& options, TerminalOutput& terminal) {
    return RunReported(terminal, [&] { return RunJob(options, terminal); });
}

} // namespace parvex::cli
