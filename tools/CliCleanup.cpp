#include "CliCleanup.h"

#include "Cleanup.h"

namespace parvex::cli {

void OfferCleanup(SliceJob& job, Host& host, const SliceProgress& progress) {
    parvex::OfferCleanup(job, host,
                         [&progress](const SliceTarget& t) { return progress.BytesCopiedInto(t); });
}

} // namespace parvex::cli
