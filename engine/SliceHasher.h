#pragma once

#include "Sha256.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace parvex {

class FileStream;

// Copies chunks through a ring of buffers and hashes them on two threads of its own: one
// takes the hash of each slice, the other the hash of all slices in a row (the source, once
// joined). Both hashes cost as much as the copy and more, so each gets a core while the
// writer's thread reads and writes; the bytes hashed are the very bytes written.
class SliceHasher {
  public:
    struct Digests {
        std::vector<Sha256::Digest> slices;
        Sha256::Digest whole{};
    };

    // slices: how many slices will end, so that the threads never allocate.
    explicit SliceHasher(std::size_t slices);
    // Stops the threads where they are when Finish was not reached (cancel, error).
    ~SliceHasher();
    SliceHasher(const SliceHasher&) = delete;
    SliceHasher& operator=(const SliceHasher&) = delete;

    // Reads up to count bytes (at most one buffer) from the source's position, hands them
    // to both hashes and writes them to the target. Fewer only where the source ends.
    std::int64_t Copy(FileStream& source, FileStream& target, std::int64_t count);
    // The bytes copied since the last call make up one slice.
    void EndSlice();
    // Waits until everything copied is hashed.
    Digests Finish();
    // Stops hashing for good when the digests will not be used (a slice came out short);
    // Copy then only copies.
    void Abandon();

  private:
    struct Slot;
    Slot& NextSlot();
    void Publish();
    void HashAll(bool perSlice);
    void Stop();

    std::vector<std::unique_ptr<Slot>> ring_;
    std::atomic<std::int64_t> published_{0}; // -1 once stopped
    std::int64_t next_ = 0;                  // the writer's next entry
    bool abandoned_ = false;
    Digests digests_;
    std::thread sliceThread_;
    std::thread wholeThread_;
};

} // namespace parvex
