#include "StreamHasher.h"

#include "SliceJob.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace parvex {

namespace {

constexpr std::size_t kSliceWorker = 0;
constexpr std::size_t kWholeWorker = 1;
constexpr std::size_t kFirstConsumer = 2;

// The hashers read a buffer the copy loop filled and then left alone; ThreadSanitizer cannot
// see OpenSSL's reads (its assembly is not instrumented), so each is announced here, and a
// buffer overwritten while a hasher still reads it is reported.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_read_range(const volatile void* addr, unsigned long size);
void AnnounceRead(const char* bytes, std::size_t size) {
    if (size > 0) __tsan_read_range(bytes, size);
}
#else
void AnnounceRead(const char*, std::size_t) {}
#endif

} // namespace

StreamHasher::StreamHasher(bool perSlice, std::size_t slices)
    : StreamHasher(perSlice, slices, {}, true) {}

StreamHasher::StreamHasher(bool perSlice, std::size_t slices, std::vector<ChunkConsumer*> consumers,
                           bool wholeDigest, std::size_t ringChunks)
    : perSlice_(perSlice), buffers_(std::max<std::size_t>(ringChunks, 1)),
      memory_(new (std::nothrow) char[buffers_ * kChunkSize]), consumers_(std::move(consumers)) {
    if (!memory_) RaiseOutOfMemory(__FILE__, __LINE__);
    try {
        chunks_.resize(buffers_);
        consumed_.assign(kFirstConsumer + consumers_.size(), 0);
        sliceDigests_.reserve(perSlice ? slices : 0);
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory(__FILE__, __LINE__);
    }
    // A worker that does not run counts as done with every chunk.
    if (!perSlice_) consumed_[kSliceWorker] = UINT64_MAX;
    if (!wholeDigest) consumed_[kWholeWorker] = UINT64_MAX;
    Start(wholeDigest);
}

// Any failure to start (no memory for the thread's state, no thread to be had) stops the
// workers already running: a running std::thread destroyed by an exception would end the
// program.
void StreamHasher::Start(bool wholeDigest) {
    std::string reason;
    try {
        workers_.reserve(consumed_.size());
        const auto start = [&](std::size_t worker) {
            {
                std::lock_guard lock(mutex_);
                ++running_;
            }
            try {
                workers_.emplace_back(&StreamHasher::Run, this, worker);
            } catch (...) {
                std::lock_guard lock(mutex_);
                --running_;
                throw;
            }
        };
        if (perSlice_) start(kSliceWorker);
        if (wholeDigest) start(kWholeWorker);
        for (std::size_t i = 0; i < consumers_.size(); ++i)
            start(kFirstConsumer + i);
        return;
    } catch (const std::exception& e) {
        reason = e.what();
    }
    Stop();
    RaiseComposed("Unable to start hashing: " + reason);
}

StreamHasher::~StreamHasher() {
    Stop();
}

void StreamHasher::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
}

std::uint64_t StreamHasher::SlowestConsumer() const {
    return *std::min_element(consumed_.begin(), consumed_.end());
}

char* StreamHasher::NextBuffer() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        return stopping_ ? running_ == 0 : submitted_ - SlowestConsumer() < buffers_;
    });
    // Once the workers are gone no buffer is released any more, so the first one serves alone.
    if (stopping_) return memory_.get();
    return memory_.get() + (submitted_ % buffers_) * kChunkSize;
}

void StreamHasher::Submit(std::size_t bytes, bool endsSlice) {
    {
        // A chunk that ends a slice may come without a buffer of its own; its entry must
        // still wait until the slowest hasher is done with the one it takes the place of.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || submitted_ - SlowestConsumer() < buffers_; });
        if (stopping_) return;
        chunks_[submitted_ % buffers_] = {bytes, endsSlice};
        ++submitted_;
    }
    changed_.notify_all();
}

std::vector<Sha256::Digest> StreamHasher::TakeSliceDigests() {
    std::lock_guard lock(mutex_);
    if (failed_) RaiseDigestFailure(DigestAlgorithm::Sha256);
    std::vector<Sha256::Digest> out(sliceDigests_.begin() + static_cast<std::ptrdiff_t>(taken_),
                                    sliceDigests_.end());
    taken_ = sliceDigests_.size();
    return out;
}

Sha256::Digest StreamHasher::Finish() {
    std::unique_lock lock(mutex_);
    closing_ = true;
    changed_.notify_all();
    // After a failure the whole stream's hasher may still be at its chunk.
    changed_.wait(lock,
                  [&] { return stopping_ ? running_ == 0 : SlowestConsumer() >= submitted_; });
    Sha256::Digest digest = wholeHash_.Finish();
    if (failed_ || wholeHash_.Failed()) RaiseDigestFailure(DigestAlgorithm::Sha256);
    return digest;
}

// Ends every worker and tells the job at its next call; called with the lock not held.
void StreamHasher::Fail() {
    {
        std::lock_guard lock(mutex_);
        failed_ = true;
        stopping_ = true;
    }
    changed_.notify_all();
}

// A hashing thread never throws: whatever fails ends the hashing, and the job hears of it.
void StreamHasher::Run(std::size_t worker) noexcept {
    try {
        HashChunks(worker);
    } catch (...) {
        Fail();
    }
    {
        std::lock_guard lock(mutex_);
        --running_;
    }
    changed_.notify_all();
}

void StreamHasher::HashChunks(std::size_t worker) {
    Sha256& hash = worker == kSliceWorker ? sliceHash_ : wholeHash_;
    for (std::uint64_t next = 0;; ++next) {
        Chunk chunk;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || closing_ || submitted_ > next; });
            if (stopping_ || submitted_ <= next) return;
            chunk = chunks_[next % buffers_];
        }
        const char* data = memory_.get() + (next % buffers_) * kChunkSize;
        AnnounceRead(data, chunk.bytes);
        std::optional<Sha256::Digest> digest;
        if (worker >= kFirstConsumer) {
            // A consumer keeps its own failure for its owner; the hashes are not its to read.
            consumers_[worker - kFirstConsumer]->Consume(data, chunk.bytes, chunk.endsSlice);
        } else {
            hash.Update(data, chunk.bytes);
            if (worker == kSliceWorker && chunk.endsSlice) digest = hash.Finish();
            if (hash.Failed()) return Fail();
        }
        {
            std::lock_guard lock(mutex_);
            // Never past the room taken at the start (see the constructor): more slices than
            // announced leave digests out, and the caller, counting them, finds the job wrong.
            if (digest && sliceDigests_.size() < sliceDigests_.capacity())
                sliceDigests_.push_back(*digest);
            consumed_[worker] = next + 1;
        }
        changed_.notify_all();
    }
}

} // namespace parvex
