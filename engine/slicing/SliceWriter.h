#pragma once

#include "SliceJob.h"
#include "WriteOptions.h"

#include <cstdint>

namespace parvex {

class Host;

// Copies every planned slice from the source and, for two or more slices, writes the
// reassembly script. Progress goes to job.notifyWindow, then the host's message pump runs;
// the run stops when *cancelFlag is set. Failures leave as t_Error. A write past the
// file-size limit fails with EFBIG only where the program ignores SIGXFSZ, which its entry
// does.
void WriteSlices(SliceJob& job, const volatile bool* cancelFlag, Host& host,
                 const WriteOptions& options = {});

} // namespace parvex
