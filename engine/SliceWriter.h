#pragma once

#include "SliceJob.h"

#include <cstdint>

namespace parvex {

class Host;

// One buffer of this size serves a whole run; a chunk is at most one buffer.
constexpr std::int64_t kCopyBufferSize = 1048576;

// Copies every planned slice from the source and, for two or more slices, writes the
// reassembly script. Progress goes to job.notifyWindow, then the host's message pump runs;
// the run stops when *cancelFlag is set. Failures leave as t_Error.
void WriteSlices(SliceJob& job, const volatile bool* cancelFlag, Host& host);

// Chooses how chunks are copied. The in-kernel copy is the default; the plain
// read/write loop serves where the kernel or file system refuses it.
enum class CopyPath { Auto, ReadWrite };
void SetCopyPath(CopyPath path);

} // namespace parvex
