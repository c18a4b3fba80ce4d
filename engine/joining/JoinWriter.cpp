#include "JoinWriter.h"

#include "ChunkConsumer.h"
#include "ChunkCopier.h"
#include "CopyPace.h"
#include "FileStream.h"
#include "Host.h"
#include "JobErrors.h"
#include "JoinRepair.h"
#include "JoinedBlockCheck.h"
#include "PublishFile.h"
#include "SliceJob.h"
#include "StreamHasher.h"
#include "SysUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace parvex {

namespace {

constexpr std::int64_t kChunk = static_cast<std::int64_t>(StreamHasher::kChunkSize);
// Without hashing nothing waits on a chunk; fewer, larger kernel copies cost less (measured
// on ext4: 8 MiB about 5% faster than 1 MiB over 2 GiB); the pace keeps them small enough
// to report often on a slow medium.
constexpr std::int64_t kPlainChunk = 8 * kChunk;

// The recovery set's block hashes of the bytes a checked copy hands to the hashing ring, on
// threads beside the SHA-256 rather than on the copying one. An MD5 is slower than the
// SHA-256 here, so two threads take alternate slices, as the encoder does.
class CopiedSlices {
  public:
    static constexpr std::size_t kParts = 2;
    enum Verdict : int { kPending, kOk, kBad };

    CopiedSlices(const JoinJob& job, bool wanted) {
        if (!wanted || !job.recoveryChecked || !job.set.recovery) return;
        const std::size_t count = job.set.slices.size();
        verdicts_.reset(new (std::nothrow) std::atomic<int>[count]);
        if (!verdicts_) RaiseOutOfMemory(__FILE__, __LINE__);
        try {
            for (const JoinSlice& slice : job.set.slices)
                checks_.push_back(
                    std::make_unique<CopiedSliceCheck>(job, ExtractFileName(slice.fileName)));
            for (std::size_t p = 0; p < kParts; ++p)
                parts_.push_back(std::make_unique<Part>(*this, p));
        } catch (const std::bad_alloc&) {
            RaiseOutOfMemory(__FILE__, __LINE__);
        }
        for (std::size_t i = 0; i < count; ++i)
            verdicts_[i].store(kPending, std::memory_order_relaxed);
    }

    bool Active() const { return !parts_.empty(); }

    std::vector<ChunkConsumer*> Consumers() {
        std::vector<ChunkConsumer*> consumers;
        for (auto& part : parts_)
            consumers.push_back(part.get());
        return consumers;
    }

    // Enough room for one thread to hash a whole slice while the other finishes the one
    // before, within a bounded ring.
    static std::size_t Ring(const JoinJob& job) {
        std::int64_t largest = 0;
        for (const JoinSlice& slice : job.set.slices)
            largest = std::max(largest, slice.size);
        return static_cast<std::size_t>(
            std::clamp<std::int64_t>(largest / kChunk + 2, StreamHasher::kRingChunks, 64));
    }

    // The slice's verdict once its thread has hashed it; a hash that failed is raised here.
    Verdict Of(std::size_t slice) const {
        if (!Active()) return kOk;
        int verdict = verdicts_[slice].load(std::memory_order_acquire);
        if (verdict == kBad) parts_[slice % kParts]->RaiseIfFailed();
        return static_cast<Verdict>(verdict);
    }

  private:
    class Part : public ChunkConsumer {
      public:
        Part(CopiedSlices& owner, std::size_t part) : owner_(owner), part_(part) {}

        void Consume(const char* data, std::size_t bytes, bool endsSlice) noexcept override {
            // More slices than were planned: the copy, counting the SHA-256 digests, fails.
            if (slice_ >= owner_.checks_.size()) return;
            if (slice_ % kParts == part_ && !error_) {
                int verdict = kPending;
                try {
                    CopiedSliceCheck& check = *owner_.checks_[slice_];
                    check.Add(data, bytes);
                    if (endsSlice) verdict = check.Ok() ? kOk : kBad;
                } catch (...) {
                    error_ = std::current_exception();
                    verdict = kBad;
                }
                if (verdict != kPending)
                    owner_.verdicts_[slice_].store(verdict, std::memory_order_release);
            }
            if (endsSlice) ++slice_;
        }

        void RaiseIfFailed() const {
            if (error_) std::rethrow_exception(error_);
        }

      private:
        CopiedSlices& owner_;
        const std::size_t part_;
        std::size_t slice_ = 0;
        std::exception_ptr error_;
    };

    std::vector<std::unique_ptr<CopiedSliceCheck>> checks_;
    std::unique_ptr<std::atomic<int>[]> verdicts_;
    std::vector<std::unique_ptr<Part>> parts_;
};

// A slice the copy found damaged while the recovery set was not checked before it: the
// copy starts again once the set is checked and the slice rebuilt.
struct RebuildFirst {};

class JoinRun {
  public:
    JoinRun(JoinJob& job, const volatile bool* cancelFlag, Host& host)
        : job_(job), cancel_(cancelFlag), host_(host) {}

    void Join();
    void Verify();

  private:
    void Notify(JoinSlice& slice, JoinProgressKind kind);
    FileStream Open(JoinSlice& slice);
    ChunkCopier& Copier();
    std::int64_t CopyAndReadBack(FileStream& in, FileStream& out, char* buffer, std::int64_t chunk);
    void CopyPlain(FileStream& out);
    bool CopyChecked(FileStream* out);
    void ReadChecked(JoinSlice& slice, StreamHasher& hasher, const CopiedSlices& copied,
                     FileStream* out);
    void TakeResults(StreamHasher& hasher, const CopiedSlices& copied);
    void CheckJoinedFile();
    void ListUnread();

    JoinJob& job_;
    const volatile bool* cancel_;
    Host& host_;
    std::size_t nextResult_ = 0;  // the first slice whose digest has not come yet
    std::size_t nextVerdict_ = 0; // the first slice whose block hashes have not come yet
    std::int64_t readBytes_ = 0;  // by this pass of CopyChecked, read again should it restart
    std::unique_ptr<char[]> copyBuffer_;
    std::optional<ChunkCopier> copier_;
};

} // namespace

void AnnounceMoreBytes(const JoinJob& job, std::int64_t bytes) {
    if (bytes <= 0) return;
    JoinSlice more;
    more.size = bytes;
    SendMessage(job.notifyWindow, WM_JOIN_PROGRESS, jpMoreBytes,
                reinterpret_cast<std::intptr_t>(&more));
}

namespace {

void JoinRun::Notify(JoinSlice& slice, JoinProgressKind kind) {
    SendMessage(job_.notifyWindow, WM_JOIN_PROGRESS, kind, reinterpret_cast<std::intptr_t>(&slice));
    host_.ProcessMessages();
}

// A slice rebuilt but not written back is read from its rebuilt copy.
FileStream OpenSlice(const JoinSlice& slice) {
    if (!slice.rebuiltData) return FileStream::OpenRead(slice.fileName);
    FileStream stream = slice.rebuiltData->Stream().Duplicate(slice.fileName);
    stream.Seek(0);
    return stream;
}

FileStream JoinRun::Open(JoinSlice& slice) {
    FileStream stream = OpenSlice(slice);
    // The size now, not when the set was found: a slice that changed in between is read as
    // it is, and its digest tells.
    slice.size = stream.Info().size;
    slice.lastChunk = 0;
    Notify(slice, jpSliceBegins);
    return stream;
}

[[noreturn]] void RaiseEndedEarly(const JoinSlice& slice) {
    RaiseComposed("The file \"" + slice.fileName + "\" became shorter while it was read.");
}

[[noreturn]] void RaiseChangedSlice(const JoinSlice& slice) {
    RaiseComposed("The slice \"" + slice.fileName +
                  "\" changed while it was read: it no longer matches the recovery files.");
}

// The kernel copies the data where it can; the buffer serves where it cannot.
ChunkCopier& JoinRun::Copier() {
    if (copier_) return *copier_;
    copyBuffer_.reset(new (std::nothrow) char[kChunk]);
    if (!copyBuffer_) RaiseOutOfMemory(__FILE__, __LINE__);
    return copier_.emplace(copyBuffer_.get(), kChunk, true);
}

// Reads back what the copy stored, so that the digests are those of the joined file's own
// bytes. (Measured: on ext4 the kernel's copy and a read from the page cache cost far less
// than writing from our buffer while the hashes run; on tmpfs they cost about the same.)
std::int64_t JoinRun::CopyAndReadBack(FileStream& in, FileStream& out, char* buffer,
                                      std::int64_t chunk) {
    std::int64_t n = Copier().Copy(in, out, chunk);
    if (out.ReadAt(out.Position() - n, buffer, n) < n)
        throw FileError(FileError::Op::Read, FileError::Reason::System, EIO, out.Path());
    return n;
}

// The copier moves at most one buffer where the kernel cannot copy.
std::int64_t CopyFully(ChunkCopier& copier, FileStream& in, FileStream& out, std::int64_t count) {
    std::int64_t total = 0;
    while (total < count) {
        std::int64_t n = copier.Copy(in, out, count - total);
        if (n == 0) break;
        total += n;
    }
    return total;
}

// Without a checksum file nothing needs the bytes on this thread: the kernel copies them, in
// copies sized to keep the messages pumped on a slow medium too. The recovery files' hashes
// are checked on what was copied, read back on threads of their own (JoinedBlockCheck).
void JoinRun::CopyPlain(FileStream& out) {
    ChunkCopier& copier = Copier();
    CopyPace pace(kChunk, kPlainChunk);
    std::optional<JoinedBlockCheck> checks;
    // The check holds the set's descriptions; a rebuild that reads the volumes may bring a
    // set of its own, and the slices from the damaged one on are checked against that.
    std::shared_ptr<const Par2ReadSet> checkedBy = job_.set.recovery;
    if (job_.recoveryChecked) checks.emplace(job_, out);
    std::vector<std::int64_t> starts(job_.set.slices.size(), 0);
    std::size_t nextDone = 0; // the first slice not reported done
    // Reports the slices whose verdicts came, in order; the number of the first one found
    // damaged, or none.
    const auto takeVerdicts = [&](std::size_t copiedSlices) -> std::optional<std::size_t> {
        for (; nextDone < copiedSlices; ++nextDone) {
            JoinedBlockCheck::Verdict verdict =
                checks ? checks->Of(nextDone) : JoinedBlockCheck::kOk;
            if (verdict == JoinedBlockCheck::kPending) break;
            if (verdict == JoinedBlockCheck::kBad) return nextDone;
            JoinSlice& slice = job_.set.slices[nextDone];
            if (checks && job_.checkWhileCopying && checks->Listed(nextDone))
                slice.check = SliceCheck::Ok;
            Notify(slice, jpSliceDone);
        }
        return std::nullopt;
    };
    std::int64_t position = 0;
    for (std::size_t i = 0; i <= job_.set.slices.size(); ++i) {
        if (*cancel_) return;
        std::optional<std::size_t> bad;
        if (i == job_.set.slices.size()) {
            // Every byte is copied: the last verdicts, the host pumped while they come.
            while (!(bad = takeVerdicts(i)) && nextDone < i && !*cancel_) {
                checks->Wait(std::chrono::milliseconds(50));
                host_.ProcessMessages();
            }
            if (!bad) return;
        } else {
            JoinSlice& slice = job_.set.slices[i];
            FileStream in = Open(slice);
            starts[i] = position;
            if (checks) checks->SliceBegins(i, position, slice.size);
            std::int64_t left = slice.size;
            do {
                std::int64_t chunk = std::min(left, pace.Next());
                auto start = std::chrono::steady_clock::now();
                std::int64_t n = CopyFully(copier, in, out, chunk);
                pace.Done(n, std::chrono::steady_clock::now() - start);
                if (n < chunk) RaiseEndedEarly(slice);
                left -= n;
                position += n;
                slice.lastChunk = static_cast<std::int32_t>(n);
                if (checks) checks->CopiedUpTo(position);
                Notify(slice, jpChunkDone);
                bad = takeVerdicts(i);
                // Bytes far ahead of the hashing would have to come back from the disk.
                while (!bad && checks && !checks->RoomAhead() && !*cancel_) {
                    checks->Wait(std::chrono::milliseconds(50));
                    host_.ProcessMessages();
                    bad = takeVerdicts(i);
                }
            } while (left > 0 && !bad && !*cancel_);
            if (!bad && left == 0) bad = takeVerdicts(i + 1);
            if (!bad) continue;
        }
        JoinSlice& damaged = job_.set.slices[*bad];
        if (!job_.checkWhileCopying) RaiseChangedSlice(damaged);
        // Found damaged on its one read: its bytes and those after it leave the joined file
        // again, the set is checked and rebuilt, and the copy goes on with the rebuilt slice.
        checks->Restart(*bad);
        AnnounceMoreBytes(job_, position - starts[*bad]);
        position = starts[*bad];
        out.Truncate(position);
        out.Seek(position);
        if (CheckAndRebuildNow(job_, cancel_, host_) != RepairStep::Continue) return;
        if (job_.set.recovery != checkedBy) {
            checks.reset();
            checks.emplace(job_, out);
            checkedBy = job_.set.recovery;
        }
        nextDone = *bad;
        i = *bad - 1; // NOLINT: the loop's ++ brings it back to that slice
    }
}

void JoinRun::ReadChecked(JoinSlice& slice, StreamHasher& hasher, const CopiedSlices& copied,
                          FileStream* out) {
    FileStream in = Open(slice);
    std::int64_t left = slice.size;
    do {
        std::int64_t chunk = std::min(left, kChunk);
        char* buffer = hasher.NextBuffer();
        std::int64_t n = out ? CopyAndReadBack(in, *out, buffer, chunk) : in.Read(buffer, chunk);
        if (n < chunk) RaiseEndedEarly(slice);
        left -= n;
        readBytes_ += n;
        hasher.Submit(static_cast<std::size_t>(n), left == 0);
        slice.lastChunk = static_cast<std::int32_t>(n);
        Notify(slice, jpChunkDone);
        TakeResults(hasher, copied);
    } while (left > 0 && !*cancel_);
}

// In a join the first damaged slice ends the job, or, where nothing was checked before the
// copy, sends it back to check and rebuild; a verify run goes on to list them all. The
// block hashes come from their own threads, so a slice's two verdicts come in either order.
void JoinRun::TakeResults(StreamHasher& hasher, const CopiedSlices& copied) {
    for (; nextVerdict_ < job_.set.slices.size(); ++nextVerdict_) {
        CopiedSlices::Verdict verdict = copied.Of(nextVerdict_);
        if (verdict == CopiedSlices::kPending) break;
        if (verdict == CopiedSlices::kOk) continue;
        if (job_.checkWhileCopying) throw RebuildFirst{};
        RaiseChangedSlice(job_.set.slices[nextVerdict_]);
    }
    for (const Sha256::Digest& digest : hasher.TakeSliceDigests()) {
        JoinSlice& slice = job_.set.slices[nextResult_++];
        bool ok = slice.hasDigest && digest == slice.expected;
        // Damaged by the checksum file's word: the recovery set may still rebuild it.
        if (!ok && job_.checkWhileCopying) throw RebuildFirst{};
        if (!ok && copied.Active()) {
            // The two checks end on their own threads: once every thread is done, a slice
            // the recovery set rejects too is told as changed, whichever came first.
            hasher.Finish();
            if (copied.Of(nextResult_ - 1) != CopiedSlices::kOk) RaiseChangedSlice(slice);
        }
        slice.check = ok ? SliceCheck::Ok : SliceCheck::Damaged;
        Notify(slice, jpSliceDone);
        if (ok) continue;
        ++job_.damagedSlices;
        if (!job_.verifyOnly)
            RaiseComposed("The slice \"" + slice.fileName +
                          "\" is damaged: it does not match its checksum in \"" +
                          job_.set.checksumPath + "\".");
    }
}

// False when a slice must be rebuilt before the copy can be made: nothing of it counts.
bool JoinRun::CopyChecked(FileStream* out) {
    nextResult_ = 0;
    nextVerdict_ = 0;
    readBytes_ = 0;
    // Where nothing was checked before, the slices' SHA-256 digests prove every byte on their
    // own: a slice that fails them is sent to the recovery set's check and rebuild, after
    // which the copy is checked against both. Hashing the blocks as well would only cost.
    CopiedSlices copied(job_, out != nullptr && !job_.checkWhileCopying);
    StreamHasher hasher(true, job_.set.slices.size(), copied.Consumers(), true,
                        copied.Active() ? CopiedSlices::Ring(job_) : StreamHasher::kRingChunks);
    try {
        for (JoinSlice& slice : job_.set.slices) {
            if (*cancel_) return true;
            ReadChecked(slice, hasher, copied, out);
        }
        if (*cancel_) return true;
        Sha256::Digest whole = hasher.Finish();
        TakeResults(hasher, copied);
        if (nextResult_ != job_.set.slices.size())
            RaiseComposed(
                "The checksums of the slices are incomplete; the slices were not checked.");
        // Every consumer is done after Finish: a verdict still missing is a slice that never
        // ended as the set describes it.
        if (copied.Active() && nextVerdict_ != job_.set.slices.size()) {
            if (job_.checkWhileCopying) throw RebuildFirst{};
            RaiseChangedSlice(job_.set.slices[nextVerdict_]);
        }
        if (job_.set.hasWholeDigest)
            job_.wholeCheck = whole == job_.set.wholeDigest ? SliceCheck::Ok : SliceCheck::Damaged;
    } catch (const RebuildFirst&) {
        hasher.Stop();
        return false;
    }
    return true;
}

void JoinRun::Join() {
    PublishFile temp(job_.outputPath, SliceSetMode(job_.set));
    // Every slice was looked at for the mode: thousands of them take a while.
    host_.ProcessMessages();
    if (job_.set.checksumPath.empty()) {
        CopyPlain(temp.Stream());
    } else {
        while (!CopyChecked(&temp.Stream())) {
            // Read once, a slice did not check: the bytes copied so far leave the joined
            // file, the set is checked and rebuilt, and the copy starts over, every slice
            // checked against both again.
            AnnounceMoreBytes(job_, readBytes_);
            temp.Stream().Truncate(0);
            temp.Stream().Seek(0);
            if (CheckAndRebuildNow(job_, cancel_, host_) != RepairStep::Continue) return;
        }
    }
    if (*cancel_) return;
    if (job_.wholeCheck == SliceCheck::Damaged)
        RaiseComposed("The joined data does not match its checksum in \"" + job_.set.checksumPath +
                      "\".");
    temp.Commit(job_.replacing ? PublishFile::Replace::Agreed : PublishFile::Replace::Never,
                job_.replacing);
    job_.outputWritten = true;
}

void JoinRun::CheckJoinedFile() {
    JoinSlice& joined = job_.joined;
    FileStream in = Open(joined);
    // A joined file of another size than the slices together is damaged whatever it holds:
    // no need to hash gigabytes to tell.
    std::int64_t expected = 0;
    for (const JoinSlice& slice : job_.set.slices)
        expected += slice.size;
    if (joined.size != expected) {
        joined.check = SliceCheck::Damaged;
        return Notify(joined, jpSliceDone);
    }
    StreamHasher hasher(false);
    std::int64_t left = joined.size;
    do {
        std::int64_t chunk = std::min(left, kChunk);
        std::int64_t n = in.Read(hasher.NextBuffer(), chunk);
        if (n < chunk) RaiseEndedEarly(joined);
        left -= n;
        hasher.Submit(static_cast<std::size_t>(n), left == 0);
        joined.lastChunk = static_cast<std::int32_t>(n);
        Notify(joined, jpChunkDone);
    } while (left > 0 && !*cancel_);
    if (*cancel_) return;
    joined.check = hasher.Finish() == joined.expected ? SliceCheck::Ok : SliceCheck::Damaged;
    Notify(joined, jpSliceDone);
}

// Without a checksum file a verify run can only tell that every slice is there.
void JoinRun::ListUnread() {
    for (JoinSlice& slice : job_.set.slices) {
        if (*cancel_) return;
        Notify(slice, jpSliceBegins);
        Notify(slice, jpSliceDone);
    }
}

void JoinRun::Verify() {
    if (job_.set.checksumPath.empty()) return ListUnread();
    CopyChecked(nullptr);
    if (!*cancel_ && !job_.joined.fileName.empty()) CheckJoinedFile();
}

} // namespace

void RunJoin(JoinJob& job, const volatile bool* cancelFlag, Host& host) {
    job.wholeCheck = SliceCheck::NotChecked;
    job.damagedSlices = 0;
    job.outputWritten = false;
    JoinRun run(job, cancelFlag, host);
    try {
        if (CheckAndRebuild(job, cancelFlag, host) != RepairStep::Continue) return;
        if (job.verifyOnly)
            run.Verify();
        else
            run.Join();
    } catch (const FileError& e) {
        RaiseJoinFileError(e);
    }
}

} // namespace parvex
