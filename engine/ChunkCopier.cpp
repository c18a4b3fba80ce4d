#include "ChunkCopier.h"

#include "FileStream.h"
#include "SliceHasher.h"

#include <algorithm>

namespace parvex {

ChunkCopier::ChunkCopier(char* buffer, std::int64_t bufferSize, bool tryKernelCopy)
    : buffer_(buffer), bufferSize_(bufferSize), kernelCopy_(tryKernelCopy) {}

namespace {

// Below this a chunk costs more to set up in the kernel than to pass through the buffer
// (measured on tmpfs: about 10 µs per in-kernel copy against 3 µs for a read and a write of
// a 10 KB slice).
constexpr std::int64_t kKernelCopyMinimum = 256 * 1024;

} // namespace

std::int64_t ChunkCopier::Copy(FileStream& source, FileStream& target, std::int64_t count) {
    if (hasher_) return hasher_->Copy(source, target, count);
    if (kernelCopy_ && count >= kKernelCopyMinimum) {
        std::int64_t n = target.CopyFrom(source, count);
        if (n == count) return n;
        if (n >= 0) {
            // Some file systems report 0 from the in-kernel copy before their real end;
            // a read tells the true end of the file.
            return n + CopyThroughBuffer(source, target, count - n);
        }
        kernelCopy_ = false; // refused for this pair of files: not asked again this run
    }
    return CopyThroughBuffer(source, target, count);
}

std::int64_t ChunkCopier::CopyThroughBuffer(FileStream& source, FileStream& target,
                                            std::int64_t count) {
    std::int64_t n = source.Read(buffer_, std::min(count, bufferSize_));
    target.Write(buffer_, n);
    return n;
}

} // namespace parvex
