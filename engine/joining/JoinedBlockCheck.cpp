#include "JoinedBlockCheck.h"

#include "FileStream.h"
#include "JobErrors.h"
#include "JoinJob.h"
#include "Par2ReadSet.h"
#include "SliceJob.h"
#include "SysUtils.h"
#include "ZeroPadding.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <string_view>

namespace parvex {

namespace {

constexpr std::int64_t kReadChunk = 1048576;
// More threads than this find the memory, not the cores, the limit.
constexpr std::size_t kMostThreads = 8;
constexpr std::int64_t kLeastLead = 16 * kReadChunk;
constexpr std::int64_t kMostLead = 1024 * kReadChunk;

// A unit of work of the set: a block, or a whole file where the set holds no block hashes.
std::int64_t UnitLength(const Par2ReadSet& set, const Par2FileEntry& file) {
    return static_cast<std::int64_t>(file.blockMd5.empty() ? file.length : set.blockSize);
}

std::uint64_t UnitCount(const Par2ReadSet& set, const Par2FileEntry& file) {
    return file.blockMd5.empty() ? 1 : set.BlockCount(file);
}

// Each slice's description in the set, none for one it leaves out; by name, not slice by
// file, for sets of thousands of slices. The last of two of one name, as the copy's own
// check took it.
std::vector<const Par2FileEntry*> EntriesOf(const JoinJob& job) {
    const Par2ReadSet& set = *job.set.recovery;
    std::map<std::string_view, const Par2FileEntry*> byName;
    for (const Par2FileEntry& file : set.files)
        byName[file.name] = &file;
    std::vector<const Par2FileEntry*> entries;
    for (const JoinSlice& slice : job.set.slices) {
        auto it = byName.find(ExtractFileName(slice.fileName));
        entries.push_back(it == byName.end() ? nullptr : it->second);
    }
    return entries;
}

} // namespace

JoinedBlockCheck::JoinedBlockCheck(const JoinJob& job, const FileStream& out)
    : job_(job), out_(out) {
    const Par2ReadSet& set = *job.set.recovery;
    try {
        entries_ = EntriesOf(job);
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory(__FILE__, __LINE__);
    }
    std::uint64_t units = 0;
    std::int64_t largest = 0;
    for (const Par2FileEntry* file : entries_)
        if (file) {
            units += UnitCount(set, *file);
            largest = std::max(largest, UnitLength(set, *file));
        }
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    threads_ = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(units, 1, std::min(cores, kMostThreads)));
    lead_ = std::clamp(static_cast<std::int64_t>(threads_) * largest, kLeastLead, kMostLead);
    buffers_.reset(new (std::nothrow) char[threads_ * kReadChunk]);
    if (!buffers_) RaiseOutOfMemory(__FILE__, __LINE__);
    try {
        slices_.resize(job.set.slices.size());
        reading_.assign(threads_, INT64_MAX);
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory(__FILE__, __LINE__);
    }
}

JoinedBlockCheck::~JoinedBlockCheck() {
    StopThreads();
}

// Any failure to start stops the threads already running: a running std::thread destroyed
// by an exception would end the program.
void JoinedBlockCheck::StartThreads() {
    std::string reason;
    try {
        workers_.reserve(threads_);
        for (std::size_t w = 0; w < threads_; ++w)
            workers_.emplace_back(&JoinedBlockCheck::Run, this, w);
        return;
    } catch (const std::exception& e) {
        reason = e.what();
    }
    StopThreads();
    RaiseComposed("Unable to start hashing: " + reason);
}

void JoinedBlockCheck::StopThreads() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
    workers_.clear();
    std::lock_guard lock(mutex_);
    stopping_ = false;
    std::fill(reading_.begin(), reading_.end(), INT64_MAX);
}

void JoinedBlockCheck::Restart(std::size_t slice) {
    StopThreads();
    std::lock_guard lock(mutex_);
    units_.clear();
    for (std::size_t s = slice; s < slices_.size(); ++s)
        slices_[s] = SliceState{};
    if (error_ && errorSlice_ >= slice) error_ = nullptr;
    copied_ = 0;
}

void JoinedBlockCheck::SliceBegins(std::size_t slice, std::int64_t start, std::int64_t size) {
    if (workers_.empty()) StartThreads();
    const Par2ReadSet& set = *job_.set.recovery;
    const Par2FileEntry* file = entries_[slice];
    std::vector<Unit> units;
    SliceState state;
    state.listed = file != nullptr;
    if (!file) {
        state.verdict = kOk;
    } else if (size != static_cast<std::int64_t>(file->length) ||
               (!file->blockMd5.empty() && file->blockMd5.size() != set.BlockCount(*file))) {
        state.verdict = kBad;
    } else if (file->blockMd5.empty()) {
        units.push_back({slice, start, size, size, file->md5});
    } else {
        const std::int64_t blockSize = static_cast<std::int64_t>(set.blockSize);
        for (std::size_t b = 0; b < file->blockMd5.size(); ++b) {
            const std::int64_t at = static_cast<std::int64_t>(b) * blockSize;
            units.push_back(
                {slice, start + at, std::min(blockSize, size - at), blockSize, file->blockMd5[b]});
        }
    }
    state.unitsLeft = units.size();
    if (state.listed && state.verdict == kPending && units.empty()) state.verdict = kOk;
    {
        std::lock_guard lock(mutex_);
        slices_[slice] = state;
        units_.insert(units_.end(), units.begin(), units.end());
    }
    changed_.notify_all();
}

void JoinedBlockCheck::CopiedUpTo(std::int64_t end) {
    {
        std::lock_guard lock(mutex_);
        copied_ = end;
    }
    changed_.notify_all();
}

JoinedBlockCheck::Verdict JoinedBlockCheck::Of(std::size_t slice) {
    std::lock_guard lock(mutex_);
    if (error_ && errorSlice_ == slice) std::rethrow_exception(error_);
    return slices_[slice].verdict;
}

bool JoinedBlockCheck::Listed(std::size_t slice) const {
    return slices_[slice].listed;
}

// Where the slowest hashing reads: the first unit no thread took yet, or the earliest
// place a thread reads at; the copy itself where nothing is left to hash.
std::int64_t JoinedBlockCheck::Frontier() const {
    std::int64_t frontier = units_.empty() ? copied_ : units_.front().offset;
    for (std::int64_t at : reading_)
        frontier = std::min(frontier, at);
    return frontier;
}

bool JoinedBlockCheck::RoomAhead() {
    std::lock_guard lock(mutex_);
    return copied_ - Frontier() <= lead_;
}

void JoinedBlockCheck::Wait(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, wait);
}

void JoinedBlockCheck::Done(const Unit& unit, bool ok) {
    {
        std::lock_guard lock(mutex_);
        SliceState& state = slices_[unit.slice];
        if (!ok) state.verdict = kBad;
        if (state.unitsLeft > 0 && --state.unitsLeft == 0 && state.verdict == kPending)
            state.verdict = kOk;
    }
    changed_.notify_all();
}

// False when stopped before the unit was hashed to its end.
bool JoinedBlockCheck::HashUnit(const Unit& unit, char* buffer, std::size_t worker) {
    Md5 md5;
    bool whole = true;
    for (std::int64_t done = 0; done < unit.length;) {
        const std::int64_t want = std::min(kReadChunk, unit.length - done);
        {
            std::unique_lock lock(mutex_);
            reading_[worker] = unit.offset + done;
            changed_.wait(lock, [&] { return stopping_ || copied_ >= unit.offset + done + want; });
            if (stopping_) return false;
        }
        const std::int64_t n = out_.ReadAt(unit.offset + done, buffer, want);
        md5.Update(buffer, static_cast<std::size_t>(n));
        done += n;
        // The joined file ends before what was copied to it: its bytes are not the slice's.
        if (n < want) {
            whole = false;
            break;
        }
    }
    if (whole) FeedZeros(md5, static_cast<std::uint64_t>(unit.padTo - unit.length));
    const Md5::Digest digest = md5.FinishOrRaise();
    Done(unit, whole && digest == unit.expected);
    return true;
}

// A hashing thread never throws: a read or hash that failed marks its slice, and the copy
// raises it when it comes to that slice's verdict.
void JoinedBlockCheck::Run(std::size_t worker) noexcept {
    char* buffer = buffers_.get() + worker * static_cast<std::size_t>(kReadChunk);
    for (;;) {
        Unit unit;
        {
            std::unique_lock lock(mutex_);
            reading_[worker] = INT64_MAX;
            changed_.wait(lock, [&] { return stopping_ || !units_.empty(); });
            if (stopping_) return;
            unit = units_.front();
            units_.pop_front();
            reading_[worker] = unit.offset;
        }
        try {
            if (!HashUnit(unit, buffer, worker)) return;
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                if (!error_) {
                    error_ = std::current_exception();
                    errorSlice_ = unit.slice;
                }
                slices_[unit.slice].verdict = kBad;
                reading_[worker] = INT64_MAX;
            }
            changed_.notify_all();
            return;
        }
    }
}

} // namespace parvex
