#pragma once

#include <cstdint>

namespace parvex {

class FileStream;
class SliceHasher;

// Copies one chunk from the source's position into a slice: in the kernel where it can
// (no trip through our buffer, and a clone on file systems that share blocks), else
// through the buffer with read and write.
class ChunkCopier {
  public:
    ChunkCopier(char* buffer, std::int64_t bufferSize, bool tryKernelCopy);
    // Bytes copied; fewer than count only where the source ends.
    std::int64_t Copy(FileStream& source, FileStream& target, std::int64_t count);
    bool UsingKernelCopy() const { return kernelCopy_; }
    // Every chunk then goes through the hasher's buffers instead, so that it is hashed.
    void HashThrough(SliceHasher* hasher) { hasher_ = hasher; }

  private:
    std::int64_t CopyThroughBuffer(FileStream& source, FileStream& target, std::int64_t count);
    char* buffer_;
    std::int64_t bufferSize_;
    bool kernelCopy_;
    SliceHasher* hasher_ = nullptr;
};

} // namespace parvex
