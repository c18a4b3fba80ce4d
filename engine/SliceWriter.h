#pragma once

#include "SliceJob.h"

#include <cstdint>

namespace parvex {

class Host;

// One buffer of this size serves a whole run; a chunk is at most one buffer.
constexpr std::int64_t kCopyBufferSize = 1048576;

// How chunks are copied. The in-kernel copy is the default; the plain read/write loop
// serves where the kernel or file system refuses it.
enum class CopyPath { Auto, ReadWrite };

// How a run copies, and what it writes besides the slices and the batch file. The extra
// files are off by default, so that a caller that names nothing gets the files it always got.
struct WriteOptions {
    CopyPath copyPath = CopyPath::Auto;
    // NAME.sha256 and NAME.sh beside the slices, for two or more slices, once every slice
    // was written whole.
    bool checksumFile = false;
    bool joinScript = false;
};

// Copies every planned slice from the source and, for two or more slices, writes the
// reassembly script. Progress goes to job.notifyWindow, then the host's message pump runs;
// the run stops when *cancelFlag is set. Failures leave as t_Error. A write past the
// file-size limit fails with EFBIG only where the program ignores SIGXFSZ, which its entry
// does.
void WriteSlices(SliceJob& job, const volatile bool* cancelFlag, Host& host,
                 const WriteOptions& options = {});

} // namespace parvex
