/*
 * Rebuilds the lost blocks of a PAR2 set from the blocks still there and enough intact recovery
 * blocks. DecodePar2 first has SolvePar2 choose recovery blocks, with a callback that checks a
 * candidate's packet MD5, and then hands the solution to a StripeDecoder. That walks the block
 * size stripe by stripe: it zeroes one row per lost block, adds the known and the recovery data,
 * lets the solution substitute, and writes the rows out. The pump is told of progress throughout,
 * and a false from it ends the work early as Stopped, with the stripes already written left in
 * place.
 */
#include "Par2Decoder.h"

#include "ByteSource.h"
#include "FileStream.h"
#include "Gf16.h"
#include "Md5.h"
#include "Par2Packet.h"
#include "Par2Pump.h"
#include "Par2Solve.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace parvex {

namespace {

constexpr std::int64_t kMaxStripe = 4 * 1048576;
constexpr std::int64_t kHashChunk = 1048576;
// Sets of thousands of slices would run out of descriptors if every file stayed open.
constexpr std::size_t kMaxOpenFiles = 64;

// Opens files on first use and keeps them by path. When the limit is reached all are closed at
// once, so a reference from Get must not be held across a later Get.
class Sources {
  public:
    const ByteSource& Get(const std::string& path) {
        auto it = open_.find(path);
        if (it != open_.end()) return *it->second;
        if (open_.size() >= kMaxOpenFiles) open_.clear();
        return *open_.emplace(path, std::make_unique<FileSource>(path)).first->second;
    }

  private:
    std::map<std::string, std::unique_ptr<FileSource>> open_;
};

// Hashes the packet from its set ID to its end, the part its stored MD5 covers. False means
// damaged, cut short or stopped, so the caller has to ask the pump which.
bool Intact(const Par2RecoveryBlock& block, const ByteSource& source, Par2Pump& pump) {
    constexpr auto kSetId = static_cast<std::int64_t>(Par2HeaderOffset::kSetId);
    Md5::Digest expected{};
    // A length below the set ID's offset would wrap in the unsigned subtractions that follow.
    if (block.packetLength < static_cast<std::uint64_t>(kSetId) ||
        source.ReadAt(block.packetOffset + static_cast<std::int64_t>(Par2HeaderOffset::kHash),
                      expected.data(), 16) != 16)
        return false;
    Md5 md5;
    std::vector<char> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(kHashChunk, block.packetLength - kSetId)));
    std::int64_t at = block.packetOffset + kSetId;
    for (auto left = static_cast<std::int64_t>(block.packetLength - kSetId); left > 0;) {
        std::int64_t n = source.ReadAt(at, buffer.data(), std::min(left, kHashChunk));
        if (n <= 0) return false;
        md5.Update(buffer.data(), static_cast<std::size_t>(n));
        at += n;
        left -= n;
        if (!pump.Moved(n)) return false;
    }
    return md5.FinishOrRaise() == expected;
}

class StripeDecoder {
  public:
    StripeDecoder(const Par2DecodeJob& job, const Par2Solution& solution, Par2Pump& pump)
        : job_(job), solution_(solution), pump_(pump) {
        auto m = static_cast<std::int64_t>(job.lost.size());
        // The budget is shared by m rows and the one input buffer, rounded down to a multiple of 4
        // to keep 16-bit words whole. With 99 lost blocks, 134217728 / 100 gives 1342177, cut to
        // 1342176; with 3 it gives 33554432, which the clamp lowers to 4 MiB.
        std::int64_t fit = (kPar2StripeBudget / (m + 1)) & ~std::int64_t{3};
        stripe_ = std::min<std::int64_t>(static_cast<std::int64_t>(job.blockSize),
                                         std::clamp<std::int64_t>(fit, 4, kMaxStripe));
        input_.resize(static_cast<std::size_t>(stripe_));
        cells_.resize(static_cast<std::size_t>(stripe_ * m));
        // The rows point into cells_, which must not be resized from here on.
        for (std::int64_t j = 0; j < m; ++j)
            rows_.push_back(cells_.data() + j * stripe_);
        for (std::size_t r : solution.Used())
            exponents_.push_back(job.candidates[r].exponent);
    }

    bool Run();

  private:
    bool AddKnown(std::int64_t at, std::int64_t len);
    bool AddRecovery(std::int64_t at, std::int64_t len);
    void WriteOut(std::int64_t at, std::int64_t len);

    const Par2DecodeJob& job_;
    const Par2Solution& solution_;
    Par2Pump& pump_;
    std::int64_t stripe_ = 0;
    std::vector<std::uint32_t> exponents_; // of each row's recovery block
    std::vector<char> input_;
    std::vector<char> cells_;
    std::vector<char*> rows_;
    Sources sources_;
};

// A block still there enters recovery block r as c^e_r times its data; added into the row
// once more (scaled as the row is), it is gone from it. A block that ends before this stripe
// adds nothing; zeros stand in for its missing tail.
bool StripeDecoder::AddKnown(std::int64_t at, std::int64_t len) {
    for (std::size_t i = 0; i < job_.known.size(); ++i) {
        const Par2Span& span = job_.known[i];
        // Zero or negative once the block has ended. A span of 10 bytes at stripe offset 8 with
        // len 4 gives 2 bytes read and 2 zeroed.
        std::int64_t want = std::min(len, span.length - at);
        if (want <= 0) continue;
        std::int64_t n = sources_.Get(span.path).ReadAt(span.offset + at, input_.data(), want);
        if (n < want)
            throw FileError(FileError::Op::Read, FileError::Reason::Changed, 0, span.path);
        std::memset(input_.data() + want, 0, static_cast<std::size_t>(len - want));
        if (!pump_.Moved(want)) return false;
        std::uint16_t constant = job_.knownConstants[i];
        for (std::size_t j = 0; j < rows_.size(); ++j) {
            // Addition in this field is XOR, so adding a share a second time cancels it. That
            // works only if the factor carries the same scale AddRecovery gives the row.
            std::uint16_t factor =
                Gf16::Multiply(Gf16::Power(constant, exponents_[j]), solution_.Scale(j));
            Gf16::MultiplyAdd(rows_[j], input_.data(), static_cast<std::size_t>(len), factor);
            if (!pump_.Called(len)) return false;
        }
    }
    return true;
}

bool StripeDecoder::AddRecovery(std::int64_t at, std::int64_t len) {
    for (std::size_t j = 0; j < rows_.size(); ++j) {
        const Par2RecoveryBlock& block = job_.candidates[solution_.Used()[j]];
        std::int64_t n =
            sources_.Get(block.path).ReadAt(block.DataOffset() + at, input_.data(), len);
        // The packet checked whole before it was chosen: shorter now, it changed since.
        if (n < len)
            throw FileError(FileError::Op::Read, FileError::Reason::Changed, 0, block.path);
        Gf16::MultiplyAdd(rows_[j], input_.data(), static_cast<std::size_t>(len),
                          solution_.Scale(j));
        if (!pump_.Moved(len) || !pump_.Called(len)) return false;
    }
    return true;
}

void StripeDecoder::WriteOut(std::int64_t at, std::int64_t len) {
    for (std::size_t j = 0; j < rows_.size(); ++j) {
        const Par2Output& out = job_.lost[j];
        // Only the block's own length is written, not the zeros that pad it to the block size.
        std::int64_t count = std::min(len, out.length - at);
        if (count <= 0 || !out.file) continue;
        out.file->WriteAt(out.offset + at, rows_[j], count);
    }
}

bool StripeDecoder::Run() {
    auto blockSize = static_cast<std::int64_t>(job_.blockSize);
    for (std::int64_t at = 0; at < blockSize; at += stripe_) {
        std::int64_t len = std::min(stripe_, blockSize - at);
        // MultiplyAdd accumulates, so sums left from the previous stripe would spoil this one.
        std::fill(cells_.begin(), cells_.end(), 0);
        if (!AddKnown(at, len) || !AddRecovery(at, len) ||
            !solution_.Substitute(rows_, static_cast<std::size_t>(len), pump_))
            return false;
        WriteOut(at, len);
        pump_.Count(len * static_cast<std::int64_t>(rows_.size()));
        if (!pump_.Moved(len * static_cast<std::int64_t>(rows_.size()))) return false;
    }
    return pump_.Turn();
}

} // namespace

Par2DecodeResult DecodePar2(const Par2DecodeJob& job, Par2Pump& pump) {
    Par2DecodeResult result;
    std::vector<std::uint32_t> exponents;
    for (const Par2RecoveryBlock& block : job.candidates)
        exponents.push_back(block.exponent);
    // A block is read whole for its MD5 before its equation is taken, so that a damaged one
    // costs one read, never a decode pass.
    std::set<std::uint32_t> taken;
    Sources sources;
    // Candidate numbers index exponents and job.candidates alike, so both must keep the same
    // order.
    auto usable = [&](std::size_t c) {
        const Par2RecoveryBlock& block = job.candidates[c];
        if (taken.count(block.exponent) != 0) return false;
        bool intact = false;
        try {
            intact = Intact(block, sources.Get(block.path), pump);
        } catch (const FileError&) {
            // A volume that cannot be read is as good as damaged; others may serve.
        }
        // A stop also makes Intact return false; without this test an unfinished candidate would
        // be listed as damaged.
        if (pump.Stopped()) return false;
        if (!intact) {
            result.damaged.push_back(c);
            return false;
        }
        // Recorded only once intact, so a damaged copy does not shut out another with the same
        // exponent.
        taken.insert(block.exponent);
        return true;
    };
    Par2SolveResult solved = SolvePar2(job.lostConstants, exponents, usable, pump);
    if (solved.outcome == Par2SolveResult::Outcome::Stopped) {
        result.outcome = Par2DecodeResult::Outcome::Stopped;
        return result;
    }
    if (!solved.solution) {
        result.outcome = Par2DecodeResult::Outcome::Unsolvable;
        return result;
    }
    if (!StripeDecoder(job, *solved.solution, pump).Run())
        result.outcome = Par2DecodeResult::Outcome::Stopped;
    return result;
}

} // namespace parvex
