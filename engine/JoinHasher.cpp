/*
 * Hashes chunks from a ring of kBuffers buffers, with the caller as producer and one or two worker
 * threads as consumers. The caller repeats NextBuffer, fill and Submit, then calls Finish.
 * submitted_ and each worker's entry in consumed_ count chunks, and the gap between them tells
 * which buffers are still in use. mutex_ guards the counters, flags and slice digests, while the
 * hashing itself runs outside it.
 */
#include "JoinHasher.h"

#include "SliceJob.h"

#include <algorithm>
#include <new>
#include <optional>
#include <system_error>

namespace parvex {

namespace {

constexpr std::size_t kSliceWorker = 0;
constexpr std::size_t kWholeWorker = 1;

} // namespace

JoinHasher::JoinHasher(bool perSlice)
    : perSlice_(perSlice), memory_(new (std::nothrow) char[kBuffers * kChunkSize]) {
    if (!memory_) RaiseOutOfMemory(__FILE__, __LINE__);
    // A worker that does not run counts as done with every chunk.
    if (!perSlice_) consumed_[kSliceWorker] = UINT64_MAX;
    try {
        if (perSlice_) workers_.emplace_back(&JoinHasher::Run, this, kSliceWorker);
        workers_.emplace_back(&JoinHasher::Run, this, kWholeWorker);
    } catch (const std::system_error& e) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        // The destructor does not run when the constructor throws, and destroying a std::thread
        // that is still joinable would terminate the program.
        for (std::thread& t : workers_)
            t.join();
        RaiseComposed(std::string("Unable to start the hashing thread: ") + e.what());
    }
}

JoinHasher::~JoinHasher() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

std::uint64_t JoinHasher::SlowestConsumer() const {
    return std::min(consumed_[kSliceWorker], consumed_[kWholeWorker]);
}

char* JoinHasher::NextBuffer() {
    std::unique_lock lock(mutex_);
    // With 4 buffers, chunk 4 reuses the buffer of chunk 0, so it waits here until both workers
    // have consumed chunk 0.
    changed_.wait(lock, [&] { return submitted_ - SlowestConsumer() < kBuffers; });
    return memory_.get() + (submitted_ % kBuffers) * kChunkSize;
}

void JoinHasher::Submit(std::size_t bytes, bool endsSlice) {
    {
        std::lock_guard lock(mutex_);
        chunks_[submitted_ % kBuffers] = {bytes, endsSlice};
        ++submitted_;
    }
    changed_.notify_all();
}

std::vector<Sha256::Digest> JoinHasher::TakeSliceDigests() {
    std::lock_guard lock(mutex_);
    std::vector<Sha256::Digest> out;
    out.swap(sliceDigests_);
    return out;
}

Sha256::Digest JoinHasher::Finish() {
    std::unique_lock lock(mutex_);
    closing_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return SlowestConsumer() >= submitted_; });
    // After the wait the whole-stream worker has made its last Update, so this thread can close
    // the hash.
    return wholeHash_.Finish();
}

void JoinHasher::Run(std::size_t worker) {
    Sha256& hash = worker == kSliceWorker ? sliceHash_ : wholeHash_;
    for (std::uint64_t next = 0;; ++next) {
        Chunk chunk;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || closing_ || submitted_ > next; });
            if (stopping_ || submitted_ <= next) return;
            chunk = chunks_[next % kBuffers];
        }
        hash.Update(memory_.get() + (next % kBuffers) * kChunkSize, chunk.bytes);
        std::optional<Sha256::Digest> digest;
        if (worker == kSliceWorker && chunk.endsSlice) digest = hash.Finish();
        {
            std::lock_guard lock(mutex_);
            // Stored under the same lock that advances consumed_, so once Finish returns,
            // TakeSliceDigests misses no finished slice.
            if (digest) sliceDigests_.push_back(*digest);
            consumed_[worker] = next + 1;
        }
        changed_.notify_all();
    }
}

} // namespace parvex
