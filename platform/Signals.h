#pragma once

namespace parvex {

// Past the file-size limit the system would end the program with a job half written;
// ignored, the write fails instead and the job ends with an error.
void IgnoreFileSizeLimit();
// A reader of the report that goes away must not end a half-written job; the write fails.
void IgnoreBrokenPipe();

// An interrupt or a termination request only notes that a cancel was asked for; a second
// one ends the program at once, for a run stuck in a write that never returns. A signal the
// caller ignored is left ignored.
void WatchCancelRequests();
bool CancelRequested();

} // namespace parvex
