/*
 * Checks a slice job's numbers and asks before existing files are overwritten. A single range that
 * is out of bounds is corrected in the job and in its edit box after a warning. The other rejected
 * values, and a refused overwrite, leave through RaiseJobError, so both checks return only true.
 */
#include "JobChecks.h"

#include "FolderEntries.h"
#include "Host.h"
#include "SliceExtras.h"

#include <sys/stat.h>

namespace parvex {

namespace {

const char* const kWarning = "Warning";

void CheckSingle(SliceJob& job, Host& host) {
    if (job.firstByte < 0) {
        host.MessageBox("The first byte of the slice can't be less than zero.\r\n"
                        "Setting first byte to 0.",
                        kWarning, MsgButtons::Ok, MsgIcon::Warning);
        job.firstByte = 0;
        // The size is derived from both ends of the range, so it is worked out again whenever one
        // of them moves.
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
    // Tested after the corrections, which can cause it: with a 100-byte source, the range 150 to
    // 200 becomes 150 to 99 and fails here. An empty source fails too, as its last byte is then
    // below 0.
    if (job.firstByte > job.lastByte) RaiseJobError(idFirstAfterLast);
}

// Any directory entry counts, a dangling link included: creating through it would
// write somewhere the user did not name.
bool EntryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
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

bool CheckOverwrite(const SliceJob& job, Host& host, const WriteOptions& options) {
    FolderEntries entries;
    auto exists = [&](const std::string& path) {
        // The cached listing rules out absent names without a system call for each slice; lstat
        // settles the rest.
        return entries.MayExist(path) && EntryExists(path);
    };
    bool anyExists = false;
    for (const SliceTarget* t = job.targets; t && !anyExists; t = t->next)
        anyExists = exists(t->fileName);
    // The batch file is replaced too when the job writes one, so it is asked about as well.
    if (!anyExists && job.targets && job.targets->next) anyExists = exists(job.batchPath);
    for (const ExtraFile& extra : SliceExtras::Planned(job, options))
        anyExists = anyExists || exists(extra.path);
    if (!anyExists) return true;
    int answer = host.MessageBox("One or more slice files already exist. Overwrite?", kWarning,
                                 MsgButtons::YesNo, MsgIcon::Warning);
    // Any answer but Yes cancels the job.
    if (answer != mrYes) RaiseJobError(idUserCanceled);
    return true;
}

} // namespace parvex
