#pragma once

#include <cstdint>

namespace parvex {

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
    // NAME.par2 and its recovery volumes, which rebuild up to this many lost slices; 0 for
    // none. Only for two or more slices.
    std::uint32_t recoveryBlocks = 0;
};

} // namespace parvex
