#include "SliceHasher.h"

#include "FileStream.h"
#include "SliceWriter.h"

#include <algorithm>

namespace parvex {

namespace {

// Enough buffers that the reader is rarely held up by the slower of the two hashes; a
// longer ring only costs memory, since the hashes set the pace.
constexpr std::size_t kRingSlots = 4;

enum class Entry { Data, SliceEnd, End };

} // namespace

struct SliceHasher::Slot {
    std::unique_ptr<char[]> data{new char[kCopyBufferSize]};
    std::int64_t length = 0;
    Entry entry = Entry::Data;
    // Hashes still reading this slot; the writer fills it again only at 0.
    std::atomic<int> readers{0};
};

SliceHasher::SliceHasher(std::size_t slices) {
    for (std::size_t i = 0; i < kRingSlots; ++i)
        ring_.push_back(std::make_unique<Slot>());
    digests_.slices.reserve(slices);
    sliceThread_ = std::thread([this] { HashAll(true); });
    try {
        wholeThread_ = std::thread([this] { HashAll(false); });
    } catch (...) {
        Stop();
        throw;
    }
}

SliceHasher::~SliceHasher() {
    Stop();
}

void SliceHasher::Stop() {
    if (published_.exchange(-1) != -1) published_.notify_all();
    if (sliceThread_.joinable()) sliceThread_.join();
    if (wholeThread_.joinable()) wholeThread_.join();
}

SliceHasher::Slot& SliceHasher::NextSlot() {
    Slot& slot = *ring_[static_cast<std::size_t>(next_) % ring_.size()];
    int readers;
    while ((readers = slot.readers.load(std::memory_order_acquire)) != 0)
        slot.readers.wait(readers);
    return slot;
}

void SliceHasher::Publish() {
    ring_[static_cast<std::size_t>(next_) % ring_.size()]->readers.store(2,
                                                                         std::memory_order_relaxed);
    published_.store(++next_, std::memory_order_release);
    published_.notify_all();
}

void SliceHasher::Abandon() {
    Stop();
    abandoned_ = true;
}

std::int64_t SliceHasher::Copy(FileStream& source, FileStream& target, std::int64_t count) {
    // Once the threads are gone no slot is released any more, so the first one serves alone.
    Slot& slot = abandoned_ ? *ring_.front() : NextSlot();
    slot.length = source.Read(slot.data.get(), std::min(count, kCopyBufferSize));
    slot.entry = Entry::Data;
    if (!abandoned_) Publish();
    // The hashes read the slot while it is written out; neither changes it.
    target.Write(slot.data.get(), slot.length);
    return slot.length;
}

void SliceHasher::EndSlice() {
    if (abandoned_) return;
    Slot& slot = NextSlot();
    slot.length = 0;
    slot.entry = Entry::SliceEnd;
    Publish();
}

SliceHasher::Digests SliceHasher::Finish() {
    Slot& slot = NextSlot();
    slot.length = 0;
    slot.entry = Entry::End;
    Publish();
    sliceThread_.join();
    wholeThread_.join();
    return std::move(digests_);
}

void SliceHasher::HashAll(bool perSlice) {
    Sha256 hash;
    for (std::int64_t seen = 0;; ++seen) {
        std::int64_t published;
        while ((published = published_.load(std::memory_order_acquire)) <= seen) {
            if (published < 0) return;
            published_.wait(published);
        }
        Slot& slot = *ring_[static_cast<std::size_t>(seen) % ring_.size()];
        const Entry entry = slot.entry;
        hash.Update(slot.data.get(), static_cast<std::size_t>(slot.length));
        // Never past the reserved room: an allocation failure here would have no one to tell.
        if (perSlice && entry == Entry::SliceEnd &&
            digests_.slices.size() < digests_.slices.capacity())
            digests_.slices.push_back(hash.Finish());
        if (!perSlice && entry == Entry::End) digests_.whole = hash.Finish();
        if (slot.readers.fetch_sub(1, std::memory_order_acq_rel) == 1) slot.readers.notify_one();
        if (entry == Entry::End) return;
    }
}

} // namespace parvex
