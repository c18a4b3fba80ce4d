#include "StreamHasher.h"

#include "SliceJob.h"

#include <algorithm>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace parvex {

namespace {

constexpr std::size_t kSliceWorker = 0;
constexpr std::size_t kWholeWorker = 1;
constexpr std::size_t kFirstConsumer = 2;

} // namespace

StreamHasher::StreamHasher(bool perSlice, std::size_t slices)
    : StreamHasher(perSlice, slices, {}, true) {}

StreamHasher::StreamHasher(bool perSlice, std::size_t slices, std::vector<ChunkConsumer*> consumers,
                           bool wholeDigest)
    : perSlice_(perSlice), memory_(new (std::nothrow) char[kBuffers * kChunkSize]),
      consumers_(std::move(consumers)), consumed_(kFirstConsumer + consumers_.size(), 0) {
    if (!memory_) RaiseOutOfMemory(__FILE__, __LINE__);
    try {
        sliceDigests_.reserve(perSlice ? slices : 0);
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory(__FILE__, __LINE__);
    }
    // A worker that does not run counts as done with every chunk.
    if (!perSlice_) consumed_[kSliceWorker] = UINT64_MAX;
    if (!wholeDigest) consumed_[kWholeWorker] = UINT64_MAX;
    try {
        if (perSlice_) workers_.emplace_back(&StreamHasher::Run, this, kSliceWorker);
        if (wholeDigest) workers_.emplace_back(&StreamHasher::Run, this, kWholeWorker);
        for (std::size_t i = 0; i < consumers_.size(); ++i)
            workers_.emplace_back(&StreamHasher::Run, this, kFirstConsumer + i);
    } catch (const std::system_error& e) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : workers_)
            t.join();
        RaiseComposed(std::string("Unable to start hashing: ") + e.what());
    }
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
    changed_.wait(lock, [&] { return stopping_ || submitted_ - SlowestConsumer() < kBuffers; });
    // Once the workers are gone no buffer is released any more, so the first one serves alone.
    if (stopping_) return memory_.get();
    return memory_.get() + (submitted_ % kBuffers) * kChunkSize;
}

void StreamHasher::Submit(std::size_t bytes, bool endsSlice) {
    {
        // A chunk that ends a slice may come without a buffer of its own; its entry must
        // still wait until the slowest hasher is done with the one it takes the place of.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || submitted_ - SlowestConsumer() < kBuffers; });
        if (stopping_) return;
        chunks_[submitted_ % kBuffers] = {bytes, endsSlice};
        ++submitted_;
    }
    changed_.notify_all();
}

std::vector<Sha256::Digest> StreamHasher::TakeSliceDigests() {
    std::lock_guard lock(mutex_);
    std::vector<Sha256::Digest> out(sliceDigests_.begin() + static_cast<std::ptrdiff_t>(taken_),
                                    sliceDigests_.end());
    taken_ = sliceDigests_.size();
    return out;
}

Sha256::Digest StreamHasher::Finish() {
    std::unique_lock lock(mutex_);
    closing_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return stopping_ || SlowestConsumer() >= submitted_; });
    return wholeHash_.Finish();
}

void StreamHasher::Run(std::size_t worker) {
    Sha256& hash = worker == kSliceWorker ? sliceHash_ : wholeHash_;
    for (std::uint64_t next = 0;; ++next) {
        Chunk chunk;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || closing_ || submitted_ > next; });
            if (stopping_ || submitted_ <= next) return;
            chunk = chunks_[next % kBuffers];
        }
        const char* data = memory_.get() + (next % kBuffers) * kChunkSize;
        std::optional<Sha256::Digest> digest;
        if (worker >= kFirstConsumer)
            consumers_[worker - kFirstConsumer]->Consume(data, chunk.bytes, chunk.endsSlice);
        else
            hash.Update(data, chunk.bytes);
        if (worker == kSliceWorker && chunk.endsSlice) digest = hash.Finish();
        {
            std::lock_guard lock(mutex_);
            // Never past the room taken at the start: see the constructor.
            if (digest && sliceDigests_.size() < sliceDigests_.capacity())
                sliceDigests_.push_back(*digest);
            consumed_[worker] = next + 1;
        }
        changed_.notify_all();
    }
}

} // namespace parvex
