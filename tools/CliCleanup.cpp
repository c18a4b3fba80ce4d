#include "CliCleanup.h"

#include "Cleanup.h"
#include "GroupDigits.h"

#include <sys/stat.h>

namespace parvex::cli {

namespace {

const SliceTarget* FirstIncompleteSlice(const SliceJob& job, const SliceProgress& progress) {
    for (const SliceTarget* t = job.targets; t; t = t->next)
        if (t->created && progress.BytesCopiedInto(*t) < t->size) return t;
    return nullptr;
}

// What the file holds on disk: after a failed write it may hold more than the chunks the
// progress counted.
std::int64_t HeldBytes(const SliceTarget& slice, const SliceProgress& progress) {
    struct stat st {};
    if (::stat(slice.fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_size;
    return progress.BytesCopiedInto(slice);
}

} // namespace

std::string KeptFilesWarning(const SliceJob& job, const SliceProgress& progress) {
    std::string text;
    if (const SliceTarget* slice = FirstIncompleteSlice(job, progress))
        text = "The slice \"" + slice->fileName + "\" is incomplete: it holds " +
               GroupedNumber(HeldBytes(*slice, progress)) + " of " + GroupedNumber(slice->size) +
               " bytes.";
    if (job.batchCreated && job.targets && job.targets->next)
        text += (text.empty() ? "" : "\n") + std::string("The batch file \"") + job.batchPath +
                "\" would join a shortened file.";
    return text;
}

void OfferCleanup(SliceJob& job, Host& host, const SliceProgress& progress) {
    if (!job.targets || !WroteAnyFile(job)) return;
    if (host.MessageBox(kCleanupQuestion, kCleanupCaption, MsgButtons::YesNo, MsgIcon::Question) ==
        mrYes) {
        DeleteFilesOfThisRun(job);
        return;
    }
    std::string warning = KeptFilesWarning(job, progress);
    if (!warning.empty()) host.MessageBox(warning, "Warning", MsgButtons::Ok, MsgIcon::Warning);
}

} // namespace parvex::cli
