#include "JobChecks.h"

#include "Host.h"
#include "SliceExtras.h"
#include "TargetChecks.h"

#include "FileInfo.h"

namespace parvex {

namespace {

const char* const kWarning = "Warning";

void CheckSingle(SliceJob& job, Host& host) {
    if (job.firstByte < 0) {
        host.MessageBox("The first byte of the slice can't be less than zero.\r\n"
                        "Setting first byte to 0.",
                        kWarning, MsgButtons::Ok, MsgIcon::Warning);
        job.firstByte = 0;
        job.sliceSize = RangeSize(job.firstByte, job.lastByte);
        host.SetEditText("txtStartOffset", "0");
    }
    if (job.lastByte >= job.sourceSize) {
        std::string last = std::to_string(job.sourceSize - 1);
        host.MessageBox("The last byte must be at least one byte less than source file size.\r\n"
                        "Setting last byte to " +
                            last,
                        kWarning, MsgButtons::Ok, MsgIcon::Warning);
        job.lastByte = job.sourceSize - 1;
        job.sliceSize = RangeSize(job.firstByte, job.lastByte);
        host.SetEditText("txtEndOffset", last);
    }
    if (job.firstByte > job.lastByte) RaiseJobError(idFirstAfterLast);
}

// Any directory entry counts, a dangling link included. A look-up of the name itself finds
// the file under any case on a folder that ignores case.
bool EntryExists(const std::string& path) {
    FileInfo info;
    return EntryInfo(path, info) == 0;
}

} // namespace

bool CheckJob(SliceJob& job, Host& host) {
    switch (job.mode) {
    case jmSingle:
        CheckSingle(job, host);
        break;
    case jmMaxSize:
        if (job.sliceSize < 1) RaiseJobError(idSliceSizeZero);
        if (job.sliceSize > job.sourceSize) RaiseJobError(idSliceSizeTooBig);
        break;
    case jmCount:
        if (job.sliceCount > 9999) RaiseJobError(idTooManySlices);
        break;
    default:
        break;
    }
    return true;
}

bool CheckOverwrite(SliceJob& job, Host& host, const WriteOptions& options) {
    // Any directory entry counts, a dangling link included. What each name holds is kept
    // for the writer, which then replaces only what the user was asked about.
    bool anyExists = RecordTargets(job);
    std::vector<std::string> written{job.batchPath};
    for (const ExtraFile& extra : SliceExtras::Planned(job, options)) {
        anyExists = anyExists || EntryExists(extra.path);
        written.push_back(extra.path);
    }
    // An earlier set's files that this run would not replace go too.
    anyExists = RecordStaleSetFiles(job, written) || anyExists;
    if (!anyExists) return true;
    int answer = host.MessageBox("One or more slice files already exist. Overwrite?", kWarning,
                                 MsgButtons::YesNo, MsgIcon::Warning);
    if (answer != mrYes) RaiseJobError(idUserCanceled);
    return true;
}

} // namespace parvex
