#include "ChunkCopier.h"

#include "FileStream.h"
#include "StreamHasher.h"

#include <algorithm>
#include <cstring>

namespace parvex {

ChunkCopier::ChunkCopier(char* buffer, std::int64_t bufferSize, bool tryKernelCopy)
    : buffer_(buffer), bufferSize_(bufferSize), kernelCopy_(tryKernelCopy) {}

namespace {

// Below this a chunk costs more to set up in the kernel than to pass through the buffer
// (measured on tmpfs: about 10 µs per in-kernel copy against 3 µs for a read and a write of
// a 10 KB slice).
constexpr std::int64_t kKernelCopyMinimum = 256 * 1024;

} // namespace

void ChunkCopier::SeekSource(FileStream& source, std::int64_t position) {
    if (aheadLength_ > 0 && position >= aheadStart_ && position <= aheadStart_ + aheadLength_) {
        next_ = position;
        return;
    }
    aheadLength_ = 0;
    source.Seek(position);
}

void ChunkCopier::LeaveReadAhead(FileStream& source) {
    if (aheadLength_ == 0) return;
    aheadLength_ = 0;
    source.Seek(next_);
}

std::int64_t ChunkCopier::Copy(FileStream& source, FileStream& target, std::int64_t count) {
    if (hasher_) return CopyHashed(source, target, count);
    if (readAhead_ && count < kKernelCopyMinimum) return CopyReadAhead(source, target, count);
    LeaveReadAhead(source);
    if (kernelCopy_) {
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

std::int64_t ChunkCopier::CopyReadAhead(FileStream& source, FileStream& target,
                                        std::int64_t count) {
    if (aheadLength_ == 0) next_ = aheadStart_ = source.Position();
    if (aheadStart_ + aheadLength_ - next_ < count) ReadAhead(source);
    const std::int64_t n = std::min(count, aheadStart_ + aheadLength_ - next_);
    target.Write(buffer_ + (next_ - aheadStart_), n);
    next_ += n;
    return n;
}

// The bytes not yet copied move to the front, and the source, which stands where they end,
// is read on after them: the buffer's size, or up to the end of the plan.
void ChunkCopier::ReadAhead(FileStream& source) {
    const std::int64_t kept = aheadStart_ + aheadLength_ - next_;
    if (kept > 0) std::memmove(buffer_, buffer_ + (next_ - aheadStart_), static_cast<size_t>(kept));
    aheadStart_ = next_;
    const std::int64_t wanted =
        std::clamp<std::int64_t>(sourceEnd_ - (aheadStart_ + kept), 0, bufferSize_ - kept);
    aheadLength_ = kept + (wanted > 0 ? source.Read(buffer_ + kept, wanted) : 0);
}

std::int64_t ChunkCopier::CopyHashed(FileStream& source, FileStream& target, std::int64_t count) {
    char* buffer = hasher_->NextBuffer();
    const std::int64_t n =
        source.Read(buffer, std::min<std::int64_t>(count, StreamHasher::kChunkSize));
    hasher_->Submit(static_cast<std::size_t>(n), false);
    // The hashes read the buffer while it is written out; neither changes it.
    target.Write(buffer, n);
    return n;
}

std::int64_t ChunkCopier::CopyThroughBuffer(FileStream& source, FileStream& target,
                                            std::int64_t count) {
    std::int64_t n = source.Read(buffer_, std::min(count, bufferSize_));
    target.Write(buffer_, n);
    return n;
}

} // namespace parvex
