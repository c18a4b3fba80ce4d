#pragma once

#include "Sha256.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace parvex {

// Hashes what a join reads while the job goes on copying: one thread takes the digest of
// each slice, another the digest of the whole stream, both from the one buffer each chunk is
// read into (read back from the joined file in a join, from the slice in a verify run), so
// that the two hashes run on the two cores and each byte is read into memory once for both.
class JoinHasher {
  public:
    static constexpr std::size_t kChunkSize = 1048576;

    // perSlice: also a digest per slice; otherwise only the whole stream's.
    explicit JoinHasher(bool perSlice);
    ~JoinHasher();
    JoinHasher(const JoinHasher&) = delete;
    JoinHasher& operator=(const JoinHasher&) = delete;

    // The buffer for the next chunk (kChunkSize bytes); waits until the hashers are done with
    // what it held before.
    char* NextBuffer();
    // Hands the chunk read into the last buffer to the hashers; the caller must not change
    // the buffer any more.
    void Submit(std::size_t bytes, bool endsSlice);
    // The digests of the slices finished since the last call, in slice order.
    std::vector<Sha256::Digest> TakeSliceDigests();
    // Waits until everything submitted is hashed; the whole stream's digest.
    Sha256::Digest Finish();

  private:
    static constexpr std::size_t kBuffers = 4;
    struct Chunk {
        std::size_t bytes = 0;
        bool endsSlice = false;
    };
    void Run(std::size_t worker);
    std::uint64_t SlowestConsumer() const;

    bool perSlice_;
    std::unique_ptr<char[]> memory_;
    std::array<Chunk, kBuffers> chunks_{};
    Sha256 sliceHash_;
    Sha256 wholeHash_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t submitted_ = 0;
    std::array<std::uint64_t, 2> consumed_{};
    bool closing_ = false;  // no more chunks: workers end once they have hashed all
    bool stopping_ = false; // the job ends early: workers end at once
    std::vector<Sha256::Digest> sliceDigests_;
    std::vector<std::thread> workers_;
};

} // namespace parvex
