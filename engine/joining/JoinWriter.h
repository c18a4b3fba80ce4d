#pragma once

#include "JoinJob.h"

#include <cstdint>

namespace parvex {

class Host;

// wParam of WM_JOIN_PROGRESS; lParam is the address of the JoinSlice concerned (a slice, or
// the job's joined file in a verify run). Sent synchronously, then the host's message pump
// runs and the cancel flag is polled, as with the slice writer's messages.
enum JoinProgressKind : std::intptr_t {
    // The file was opened and is about to be read (per file).
    jpSliceBegins = 1,
    // A chunk of it was read (and written); lastChunk holds its bytes. Chunks are of 1 MiB
    // where the bytes are hashed, of 1 to 8 MiB where the kernel only copies them (sized to
    // report about every 100 ms); an empty file
    // gets one chunk of 0.
    jpChunkDone = 2,
    // All of it was read and, where a digest is known, checked: check holds the result. With
    // a checksum file or recovery files this comes a few chunks behind, when the hashing has
    // caught up.
    jpSliceDone = 3,
    // The run has more bytes to count than JoinTotalBytes gave: a check and rebuild the copy
    // sent it back to, the bytes a rebuild makes, a copy that starts again. The JoinSlice's
    // size holds how many more the jpChunkDone messages that follow will count; it stands
    // for no file. A receiver that ignores it still gets every chunk.
    jpMoreBytes = 4,
};

// Sends jpMoreBytes for bytes more to the job's window (none for 0).
void AnnounceMoreBytes(const JoinJob& job, std::int64_t bytes);

// Carries out a prepared join: the slices in order into a file without a name (or of a
// hidden one) in the output's folder, which takes the output's name only when every byte
// is in and, with a checksum file, every slice and the whole matched; the digests are taken
// of the bytes as the joined file holds them. A verify run reads and checks without writing.
// A cancel returns normally with nothing left behind; a damaged slice in a join, a read or
// write error, a full disk are job errors, and leave nothing behind either.
void RunJoin(JoinJob& job, const volatile bool* cancelFlag, Host& host);

} // namespace parvex
