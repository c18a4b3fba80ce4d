#pragma once

#include "Host.h"
#include "SliceJob.h"
#include "SliceProgress.h"

namespace parvex::cli {

// After a cancel or an error the tool answers the window's clean-up question like its other
// questions: --yes deletes this run's own files; without it they stay, with a warning that
// names the incomplete slice and says that the batch file would join a shortened file.
void OfferCleanup(SliceJob& job, Host& host, const SliceProgress& progress);

} // namespace parvex::cli
