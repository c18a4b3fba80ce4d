#include "Cleanup.h"

#include "GroupDigits.h"
#include "SysUtils.h"

#include "FileInfo.h"

namespace parvex {

namespace {

bool SameFile(const std::string& a, const FileInfo& b) {
    FileInfo info;
    return TargetInfo(a, info) == 0 && info.id == b.id;
}

const SliceTarget* FirstIncompleteSlice(const SliceJob& job, const CopiedBytes& copied) {
    // A slice not begun has created unset and is passed over, although its copied count is also
    // below its size.
    for (const SliceTarget* t = job.targets; t; t = t->next)
        if (t->created && copied(*t) < t->size) return t;
    return nullptr;
}

// What the file holds on disk: after a failed write it may hold more than the chunks the
// progress counted.
std::int64_t HeldBytes(const SliceTarget& slice, const CopiedBytes& copied) {
    FileInfo info;
    if (TargetInfo(slice.fileName, info) == 0 && info.IsRegular()) return info.size;
    return copied(slice);
}

} // namespace

std::vector<std::string> FilesOfThisRun(const SliceJob& job) {
    std::vector<std::string> files;
    if (job.batchCreated && job.targets && job.targets->next) files.push_back(job.batchPath);
    files.insert(files.end(), job.createdExtras.begin(), job.createdExtras.end());
    for (const SliceTarget* t = job.targets; t; t = t->next)
        if (t->created) files.push_back(t->fileName);
    // The checks before writing refuse every name that leads to the source; this guards
    // the one file that must survive anything.
    FileInfo source;
    if (TargetInfo(job.sourcePath, source) == 0)
        std::erase_if(files, [&](const std::string& f) {
            return f == job.sourcePath || SameFile(f, source);
        });
    return files;
}

bool WroteAnyFile(const SliceJob& job) {
    return !FilesOfThisRun(job).empty();
}

void DeleteFilesOfThisRun(SliceJob& job) {
    for (const std::string& file : FilesOfThisRun(job))
        DeleteFile(file);
    // The marks go even where a deletion failed, so a second call finds nothing to delete and
    // WroteAnyFile turns false.
    job.batchCreated = false;
    job.createdExtras.clear();
    for (SliceTarget* t = job.targets; t; t = t->next)
        t->created = false;
}

std::string KeptFilesWarning(const SliceJob& job, const CopiedBytes& copied) {
    std::string text;
    if (const SliceTarget* slice = FirstIncompleteSlice(job, copied))
        text = "The slice \"" + slice->fileName + "\" is incomplete: it holds " +
               GroupedNumber(HeldBytes(*slice, copied)) + " of " + GroupedNumber(slice->size) +
               " bytes.";
    if (job.batchCreated && job.targets && job.targets->next)
        text += (text.empty() ? "" : "\n") + std::string("The batch file \"") + job.batchPath +
                "\" would join a shortened file.";
    return text;
}

void OfferCleanup(SliceJob& job, Host& host, const CopiedBytes& copied) {
    // Only files this run created or truncated are offered for deletion: the names of
    // slices not begun, or of a declined overwrite, may belong to someone else's files.
    if (!job.targets || !WroteAnyFile(job)) return;
    if (host.MessageBox(kCleanupQuestion, kCleanupCaption, MsgButtons::YesNo, MsgIcon::Question) ==
        mrYes) {
        DeleteFilesOfThisRun(job);
        return;
    }
    // Kept files look like a finished set: the batch file would join them into a shortened
    // file, and a join would report success on it.
    const std::string warning = KeptFilesWarning(job, copied);
    if (!warning.empty()) host.MessageBox(warning, "Warning", MsgButtons::Ok, MsgIcon::Warning);
}

} // namespace parvex
