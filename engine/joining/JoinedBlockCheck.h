#pragma once

#include "Md5.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace parvex {

class FileStream;
struct JoinJob;
struct Par2FileEntry;

// Checks the slices a join copies against the recovery set's hashes on threads of their own,
// each reading the joined file's bytes back a little behind the copy: the copying thread
// stays on the kernel's copy, and the blocks (whole files where the set holds no block
// hashes) are hashed on as many cores as there are, each block by one thread. What is
// hashed is what the joined file holds, so a slice that changed since an earlier check, or
// a medium that gives other bytes on a second read, fails here. Each block is hashed once:
// the block MD5s prove every byte of a slice, so its whole MD5 is not taken as well.
class JoinedBlockCheck {
  public:
    enum Verdict : int { kPending, kOk, kBad };

    // out: the joined file, which must outlive this check.
    JoinedBlockCheck(const JoinJob& job, const FileStream& out);
    ~JoinedBlockCheck();
    JoinedBlockCheck(const JoinedBlockCheck&) = delete;
    JoinedBlockCheck& operator=(const JoinedBlockCheck&) = delete;

    // The slice of this number, of size bytes as opened, is copied from start on. Slices come
    // in order; a slice may come again after a rebuild, once Restart dropped what followed.
    void SliceBegins(std::size_t slice, std::int64_t start, std::int64_t size);
    // The joined file holds the copied bytes up to end.
    void CopiedUpTo(std::int64_t end);
    // The slice's verdict; a hash or read that failed is raised here.
    Verdict Of(std::size_t slice);
    // Whether the set describes the slice (one it leaves out passes unchecked).
    bool Listed(std::size_t slice) const;
    // Whether the copy may go on without getting too far ahead of the hashing, whose bytes
    // must still be in the page cache when read back.
    bool RoomAhead();
    // Waits until a verdict came or the hashing caught up a little, at most for wait.
    void Wait(std::chrono::milliseconds wait);
    // Stops every thread and forgets every slice from this one on: the copy goes back to it.
    void Restart(std::size_t slice);

  private:
    struct Unit {
        std::size_t slice = 0;
        std::int64_t offset = 0; // in the joined file
        std::int64_t length = 0;
        std::int64_t padTo = 0; // the set hashes a short last block padded with zeros
        Md5::Digest expected{};
    };
    struct SliceState {
        bool listed = false;
        std::size_t unitsLeft = 0;
        Verdict verdict = kPending;
    };

    void StartThreads();
    void StopThreads();
    void Run(std::size_t worker) noexcept;
    bool HashUnit(const Unit& unit, char* buffer, std::size_t worker);
    void Done(const Unit& unit, bool ok);
    std::int64_t Frontier() const;

    const JoinJob& job_;
    const FileStream& out_;
    std::vector<const Par2FileEntry*> entries_; // per slice
    std::size_t threads_ = 1;
    std::int64_t lead_ = 0; // how far the copy may run ahead of the slowest hashing
    std::unique_ptr<char[]> buffers_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Unit> units_; // not yet taken by a thread
    std::vector<SliceState> slices_;
    std::vector<std::int64_t> reading_; // per thread: where it reads, INT64_MAX when idle
    std::int64_t copied_ = 0;
    bool stopping_ = false;
    std::exception_ptr error_;
    std::size_t errorSlice_ = 0; // the slice whose unit failed first
    std::vector<std::thread> workers_;
};

} // namespace parvex
