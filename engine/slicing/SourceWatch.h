#pragma once

#include "SliceJob.h"

#include <cstdint>

namespace parvex {

class FileStream;
class Host;

constexpr const char* kSourceChangedText = "The source file changed while it was being sliced.";

// Whether the open source changed while it was copied: its size or modification time now
// differ from when it was opened, its size then differed from the size the plan was made
// for, or bytes follow that size (a file that reports 0 bytes and has content, as in /proc).
bool SourceChanged(const FileStream& source, std::int64_t plannedSize);

// The window's way of telling a completed run whose source changed (job.sourceChanged): a
// warning box; the headless tool makes it an error instead.
void WarnIfSourceChanged(const SliceJob& job, Host& host);

} // namespace parvex
