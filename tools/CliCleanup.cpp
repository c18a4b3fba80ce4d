/*
 * Settles what happens to the files of a stopped run: a Yes deletes them, and any other answer
 * keeps them and shows a warning if KeptFilesWarning returns one.
 */
#include "CliCleanup.h"

#include "Cleanup.h"

namespace parvex::cli {

void OfferCleanup(SliceJob& job, Host& host, const SliceProgress& progress) {
    if (!job.targets || !WroteAnyFile(job)) return;
    if (host.MessageBox(kCleanupQuestion, kCleanupCaption, MsgButtons::YesNo, MsgIcon::Question) ==
        mrYes) {
        DeleteFilesOfThisRun(job);
        return;
    }
    const std::string warning = KeptFilesWarning(
        job, [&progress](const SliceTarget& t) { return progress.BytesCopiedInto(t); });
    if (!warning.empty()) host.MessageBox(warning, "Warning", MsgButtons::Ok, MsgIcon::Warning);
}

} // namespace parvex::cli
