#pragma once

#include <cstdint>

namespace parvex {

class FileStream;
class StreamHasher;

// Copies one chunk from the source's position into a slice: in the kernel where it can
// (no trip through our buffer, and a clone on file systems that share blocks), else
// through the buffer with read and write.
//
// Where asked, small chunks (thousands of small slices back to back) are read ahead: one read fills
// the buffer with many of them and each is written from it, so a slice costs its create, write and
// close and no read of its own. While bytes are held ahead, the source's own position is where they
// end; the copier keeps where the next chunk starts.
class ChunkCopier {
  public:
    ChunkCopier(char* buffer, std::int64_t bufferSize, bool tryKernelCopy);
    // Reads small chunks ahead, up to end (where the last planned slice ends). Only for a
    // copier that serves one source for its whole life: what was read ahead belongs to it.
    void ReadAheadUpTo(std::int64_t end) {
        readAhead_ = true;
        sourceEnd_ = end;
    }
    // Puts the source at position for the next chunk: inside what was read ahead without a
    // seek.
    void SeekSource(FileStream& source, std::int64_t position);
    // Bytes copied; fewer than count only where the source ends.
    std::int64_t Copy(FileStream& source, FileStream& target, std::int64_t count);
    bool UsingKernelCopy() const { return kernelCopy_; }
    // Every chunk then goes through the hasher's buffers instead, so that the very bytes
    // written are hashed.
    void HashThrough(StreamHasher* hasher) { hasher_ = hasher; }

  private:
    std::int64_t CopyThroughBuffer(FileStream& source, FileStream& target, std::int64_t count);
    std::int64_t CopyHashed(FileStream& source, FileStream& target, std::int64_t count);
    std::int64_t CopyReadAhead(FileStream& source, FileStream& target, std::int64_t count);
    void ReadAhead(FileStream& source);
    // Back to reading at the source's own position, where the next chunk starts.
    void LeaveReadAhead(FileStream& source);

    char* buffer_;
    std::int64_t bufferSize_;
    bool kernelCopy_;
    StreamHasher* hasher_ = nullptr;
    bool readAhead_ = false;
    std::int64_t sourceEnd_ = 0;
    // The bytes held ahead are those of the source from aheadStart_ on; none when
    // aheadLength_ is 0. next_ is where the next chunk starts among them.
    std::int64_t aheadStart_ = 0;
    std::int64_t aheadLength_ = 0;
    std::int64_t next_ = 0;
};

} // namespace parvex
