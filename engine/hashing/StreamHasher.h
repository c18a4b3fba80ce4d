#pragma once

#include "ChunkConsumer.h"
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

// Hashes a stream of chunks while the job goes on copying: one thread takes the digest of
// each slice, another the digest of the whole stream, both from the one buffer each chunk is
// read into, so that the two hashes run on the two cores and each byte is read into memory
// once for both. The slicer hashes the bytes it writes, the join those it reads back.
class StreamHasher {
  public:
    static constexpr std::size_t kChunkSize = 1048576;
    static constexpr std::size_t kRingChunks = 4;

    // perSlice: also a digest per slice, for at most slices of them: the room is taken here,
    // so that a hashing thread never allocates (a failure there would have no one to tell).
    explicit StreamHasher(bool perSlice, std::size_t slices = 0);
    // Also hands every chunk to each consumer, on a thread each; wholeDigest false leaves
    // out the SHA-256 of the stream where only the consumers are wanted. ringChunks: how far
    // the fastest thread may run ahead of the slowest, in chunks.
    StreamHasher(bool perSlice, std::size_t slices, std::vector<ChunkConsumer*> consumers,
                 bool wholeDigest = true, std::size_t ringChunks = kRingChunks);
    ~StreamHasher();
    StreamHasher(const StreamHasher&) = delete;
    StreamHasher& operator=(const StreamHasher&) = delete;

    // The buffer for the next chunk (kChunkSize bytes); waits until the hashers are done with
    // what it held before.
    char* NextBuffer();
    // Hands the chunk read into the last buffer to the hashers; the caller must not change
    // the buffer any more. A chunk of 0 bytes may end a slice.
    void Submit(std::size_t bytes, bool endsSlice);
    // The digests of the slices finished since the last call, in slice order. A hash that
    // failed is a job error here and in Finish, never a digest.
    std::vector<Sha256::Digest> TakeSliceDigests();
    // Waits until everything submitted is hashed; the whole stream's digest.
    Sha256::Digest Finish();
    // Stops hashing for good when the digests will not be used; NextBuffer then serves one
    // buffer without waiting, and Submit hands nothing on.
    void Stop();

  private:
    struct Chunk {
        std::size_t bytes = 0;
        bool endsSlice = false;
    };
    void Start(bool wholeDigest);
    void Run(std::size_t worker) noexcept;
    void HashChunks(std::size_t worker);
    void Fail();
    std::uint64_t SlowestConsumer() const;

    bool perSlice_;
    std::size_t buffers_;
    std::unique_ptr<char[]> memory_;
    std::vector<Chunk> chunks_;
    Sha256 sliceHash_;
    Sha256 wholeHash_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t submitted_ = 0;
    std::vector<ChunkConsumer*> consumers_;
    std::vector<std::uint64_t> consumed_; // per worker: the hashes first, then the consumers
    bool closing_ = false;                // no more chunks: workers end once they have hashed all
    bool stopping_ = false;               // the job ends early: workers end at once
    bool failed_ = false;                 // a hash failed: workers end, and the job with an error
    // Workers not yet ended: after a failure a worker may still read its buffer, so no
    // buffer is handed out again before they all are.
    std::size_t running_ = 0;
    std::vector<Sha256::Digest> sliceDigests_;
    std::size_t taken_ = 0; // slice digests handed out so far
    std::vector<std::thread> workers_;
};

} // namespace parvex
