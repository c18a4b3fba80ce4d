#include "Par2Encoder.h"

#include "FileStream.h"
#include "Gf16.h"
#include "StreamHasher.h"
#include "SysUtils.h"
#include "ZeroPadding.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace parvex {

namespace {

constexpr std::uint64_t k16k = 16384;
constexpr std::size_t kHashParts = 2;
constexpr std::uint64_t kDefaultBudget = std::uint64_t{256} << 20;
constexpr std::uint64_t kMinStripe = 16;
// Below this a block's piece of a stripe is hashed sooner than a thread is started.
constexpr std::size_t kThreadedEmit = std::size_t{1} << 20;

[[noreturn]] void RaiseMismatch() {
    throw std::runtime_error("The source changed while it was sliced.");
}

// A consumer's one failure, raised by the owner once the stream is over.
class Failure {
  public:
    bool Failed() const { return static_cast<bool>(error_); }
    void Keep(std::exception_ptr error) {
        if (!error_) error_ = std::move(error);
    }
    void RaiseIfAny() const {
        if (error_) std::rethrow_exception(error_);
    }

  private:
    std::exception_ptr error_;
};

} // namespace

// The MD5 of every kHashParts-th file (those of index part, part + kHashParts, ...), of its
// first 16 KiB and of its block padded with zeros, in one pass. Every chunk comes to every
// part; a part passes over the files that are not its own.
class Par2Encoder::HashPart : public ChunkConsumer {
  public:
    HashPart(const Par2Set& set, std::size_t part) : set_(set), part_(part) {
        hashes_.resize(set.Files());
    }

    void Consume(const char* data, std::size_t bytes, bool endsSlice) noexcept override {
        if (failure_.Failed()) return;
        try {
            Take(data, bytes);
            if (endsSlice) EndFile();
        } catch (...) {
            failure_.Keep(std::current_exception());
        }
    }

    void Finish() const {
        failure_.RaiseIfAny();
        if (files_ != set_.Files()) RaiseMismatch();
    }
    const Par2FileHashes& Hashes(std::size_t file) const { return hashes_[file]; }

  private:
    bool Mine() const { return files_ % kHashParts == part_; }

    void Take(const char* data, std::size_t bytes) {
        if (bytes == 0) return;
        if (files_ >= set_.Files()) RaiseMismatch();
        if (Mine()) {
            if (offset_ < k16k)
                first16k_.Update(data, std::min<std::uint64_t>(bytes, k16k - offset_));
            file_.Update(data, bytes);
        }
        offset_ += bytes;
    }

    void EndFile() {
        const std::size_t index = files_;
        if (index >= set_.Files()) RaiseMismatch();
        const Par2Input& input = set_.Input(index);
        if (offset_ != input.length) RaiseMismatch();
        if (Mine()) {
            // The set's file IDs were made from what the source held before the copy.
            if (first16k_.FinishOrRaise() != input.md5First16k) RaiseMismatch();
            Par2FileHashes& h = hashes_[index];
            if (offset_ == set_.BlockSize()) {
                h.md5 = h.blockMd5 = file_.FinishOrRaise();
            } else {
                Md5 block = file_.Clone();
                h.md5 = file_.FinishOrRaise();
                FeedZeros(block, set_.BlockSize() - offset_);
                h.blockMd5 = block.FinishOrRaise();
            }
        }
        ++files_;
        offset_ = 0;
    }

    const Par2Set& set_;
    const std::size_t part_;
    Md5 file_;
    Md5 first16k_;
    std::uint64_t offset_ = 0;
    std::size_t files_ = 0; // ended so far
    std::vector<Par2FileHashes> hashes_;
    Failure failure_;
};

// The CRC32 of each block and the recovery sums: every 16-bit word of file i adds
// constant_i^exponent times itself to the same word of each recovery block. The memory holds
// the words [0, stripe) of every sum; the stream adds to the first stripe, WriteSums makes
// the others from the source.
class Par2Encoder::SumPart : public ChunkConsumer {
  public:
    SumPart(const Par2Set& set, std::vector<std::uint32_t> exponents, Par2SourceFiles files,
            std::uint64_t stripe)
        : set_(set), exponents_(std::move(exponents)), files_(std::move(files)), stripe_(stripe),
          factors_(exponents_.size()),
          memory_(static_cast<char*>(std::calloc(exponents_.size(), stripe))) {
        // calloc's pages of a large region come from the system already zero, untouched.
        if (!memory_ && !exponents_.empty()) throw std::bad_alloc();
        crcs_.reserve(set.Files());
        headCrcs_.reserve(set.Files());
        wholeCrcs_.reserve(set.Files());
        SetFactors(0);
    }

    void Consume(const char* data, std::size_t bytes, bool endsSlice) noexcept override {
        if (failure_.Failed()) return;
        try {
            if (bytes > 0 && crcs_.size() >= set_.Files()) RaiseMismatch();
            TakeCrc(data, bytes);
            TakeWords(data, bytes);
            if (endsSlice) EndFile();
        } catch (...) {
            failure_.Keep(std::current_exception());
        }
    }

    std::vector<std::uint32_t> Finish() const {
        failure_.RaiseIfAny();
        if (crcs_.size() != set_.Files()) RaiseMismatch();
        return crcs_;
    }

    std::uint64_t Stripe() const { return stripe_; }

    void WriteSums(const SumSink& sink) {
        Emit(sink, 0);
        std::vector<Crc32> tails(set_.Files());
        for (std::uint64_t at = stripe_; at < set_.BlockSize(); at += stripe_) {
            std::memset(memory_.get(), 0, exponents_.size() * stripe_);
            for (std::size_t i = 0; i < set_.Files(); ++i)
                if (set_.Input(i).length > at) ReadStripe(i, at, tails[i]);
            Emit(sink, at);
        }
        for (std::size_t i = 0; i < set_.Files(); ++i) {
            const std::uint64_t length = set_.Input(i).length;
            if (length > stripe_ &&
                Crc32::Combine(headCrcs_[i], tails[i].Value(), length - stripe_) != wholeCrcs_[i])
                RaiseMismatch();
        }
    }

  private:
    struct FreeMemory {
        void operator()(char* p) const { std::free(p); }
    };

    void SetFactors(std::size_t file) {
        if (file >= set_.Files()) return;
        const std::uint16_t constant = set_.Constant(file);
        for (std::size_t r = 0; r < exponents_.size(); ++r)
            factors_[r] = Gf16::Power(constant, exponents_[r]);
    }

    char* Sum(std::size_t block, std::uint64_t at) const {
        return memory_.get() + block * stripe_ + at;
    }

    // Past the first stripe the stream's CRC goes on, and where the stripe ends it is kept:
    // the CRC of the bytes read again is joined to it.
    void TakeCrc(const char* data, std::size_t bytes) {
        if (fileBytes_ < stripe_ && fileBytes_ + bytes >= stripe_) {
            const auto head = static_cast<std::size_t>(stripe_ - fileBytes_);
            crc_.Update(data, head);
            headCrcs_.push_back(crc_.Value());
            crc_.Update(data + head, bytes - head);
        } else {
            crc_.Update(data, bytes);
        }
        fileBytes_ += bytes;
    }

    // Chunks inside a file are even in length but the file's last; an odd byte waits for
    // the next one, or for the zero that pads the block.
    void TakeWords(const char* data, std::size_t bytes) {
        if (bytes == 0) return;
        if (hasCarry_) {
            const char word[2] = {carry_, data[0]};
            Add(word, 2);
            ++data;
            --bytes;
            hasCarry_ = false;
        }
        const std::size_t even = bytes & ~std::size_t{1};
        Add(data, even);
        if (even != bytes) {
            carry_ = data[even];
            hasCarry_ = true;
        }
    }

    void EndFile() {
        if (crcs_.size() >= set_.Files()) RaiseMismatch();
        if (hasCarry_) {
            const char word[2] = {carry_, 0};
            Add(word, 2);
            hasCarry_ = false;
        }
        if (fileBytes_ < stripe_) headCrcs_.push_back(crc_.Value());
        wholeCrcs_.push_back(crc_.Value());
        // The padding of an odd file's last word is already in offset_: the CRC counts from
        // the file's own length.
        FeedZeros(crc_, set_.BlockSize() - std::min(set_.BlockSize(), fileBytes_));
        crcs_.push_back(crc_.Value());
        crc_.Reset();
        offset_ = 0;
        fileBytes_ = 0;
        SetFactors(crcs_.size());
    }

    // Words beyond the first stripe wait for WriteSums.
    void Add(const char* words, std::size_t bytes) {
        if (offset_ < stripe_) {
            const auto inside =
                static_cast<std::size_t>(std::min<std::uint64_t>(bytes, stripe_ - offset_));
            for (std::size_t r = 0; r < exponents_.size(); ++r)
                Gf16::MultiplyAdd(Sum(r, offset_), words, inside, factors_[r]);
        }
        offset_ += bytes;
    }

    // Adds the words [at, at + stripe) of file i, read from the source, to the memory.
    void ReadStripe(std::size_t i, std::uint64_t at, Crc32& tail) {
        const std::uint64_t end = std::min(set_.Input(i).length, at + stripe_);
        if (!buffer_) buffer_.reset(new char[StreamHasher::kChunkSize + 2]);
        SetFactors(i);
        for (std::uint64_t done = at; done < end;) {
            const auto piece = static_cast<std::size_t>(
                std::min<std::uint64_t>(StreamHasher::kChunkSize, end - done));
            const auto wanted = static_cast<std::int64_t>(piece);
            if (files_.source->ReadAt(static_cast<std::int64_t>(files_.starts[i] + done),
                                      buffer_.get(), wanted) < wanted)
                RaiseMismatch();
            tail.Update(buffer_.get(), piece);
            // A file's odd last byte is the low half of a word whose high half is zero.
            std::size_t words = piece;
            if (words % 2 != 0) buffer_[words++] = 0;
            for (std::size_t r = 0; r < exponents_.size(); ++r)
                Gf16::MultiplyAdd(Sum(r, done - at), buffer_.get(), words, factors_[r]);
            done += piece;
        }
    }

    // The blocks' packets are hashed as their sums are handed on, one MD5 a block: the blocks
    // of a stripe worth it are shared among the cores, the caller's thread among them.
    void Emit(const SumSink& sink, std::uint64_t at) const {
        const auto bytes = static_cast<std::size_t>(std::min(stripe_, set_.BlockSize() - at));
        const std::size_t blocks = exponents_.size();
        const std::size_t cores = std::max(2u, std::thread::hardware_concurrency());
        const std::size_t threads = bytes >= kThreadedEmit ? std::min(blocks, cores) : 1;
        std::atomic<std::size_t> next{0};
        std::vector<std::exception_ptr> errors(threads);
        auto work = [&](std::size_t thread) noexcept {
            try {
                for (std::size_t r; (r = next++) < blocks;)
                    sink(r, at, Sum(r, 0), bytes);
            } catch (...) {
                errors[thread] = std::current_exception();
            }
        };
        std::vector<std::thread> helpers;
        try {
            helpers.reserve(threads);
            for (std::size_t t = 1; t < threads; ++t)
                helpers.emplace_back(work, t);
        } catch (...) {
            // Fewer threads than asked for: those that started and this one do the work.
        }
        work(0);
        for (std::thread& helper : helpers)
            helper.join();
        for (const std::exception_ptr& error : errors)
            if (error) std::rethrow_exception(error);
    }

    const Par2Set& set_;
    const std::vector<std::uint32_t> exponents_;
    const Par2SourceFiles files_;
    const std::uint64_t stripe_; // a multiple of 16, or the block size
    std::vector<std::uint16_t> factors_;
    std::unique_ptr<char, FreeMemory> memory_;
    std::unique_ptr<char[]> buffer_; // for the stripes read again
    Crc32 crc_;
    std::vector<std::uint32_t> crcs_;      // of each block, padded
    std::vector<std::uint32_t> headCrcs_;  // of each file's first stripe
    std::vector<std::uint32_t> wholeCrcs_; // of each file, unpadded
    std::uint64_t offset_ = 0;             // within the current file, in whole words
    std::uint64_t fileBytes_ = 0;          // of the current file
    char carry_ = 0;
    bool hasCarry_ = false;
    Failure failure_;
};

std::uint64_t& Par2SumBudget() {
    static std::uint64_t budget = [] {
        const std::uint64_t memory = PhysicalMemoryBytes();
        return memory > 0 ? memory / 4 : kDefaultBudget;
    }();
    return budget;
}

namespace {

// The whole block when every sum fits beside the ring, else the widest stripe that does, a
// multiple of 16 bytes so that every block's sum starts where the ring's chunks do, at the
// alignment the region multiply wants (16 bytes at the least: the budget bounds the memory,
// never the work).
std::uint64_t StripeFor(const Par2Set& set, std::size_t blocks, std::uint64_t budget,
                        std::uint64_t ringBytes) {
    if (blocks == 0) return set.BlockSize();
    const std::uint64_t room = budget > ringBytes ? budget - ringBytes : 0;
    const std::uint64_t stripe = std::max(kMinStripe, room / blocks & ~std::uint64_t{15});
    return std::min(stripe, set.BlockSize());
}

} // namespace

Par2Encoder::Par2Encoder(const Par2Set& set, std::vector<std::uint32_t> exponents,
                         Par2SourceFiles files, std::uint64_t budget, std::uint64_t ringBytes) {
    for (std::size_t part = 0; part < kHashParts; ++part)
        hashes_.push_back(std::make_unique<HashPart>(set, part));
    std::uint64_t stripe = StripeFor(set, exponents.size(), budget, ringBytes);
    // Memory the system will not give (a limit on the process) narrows the stripes, down to
    // the smallest: slower, but the job still runs.
    for (;;) {
        try {
            sums_ = std::make_unique<SumPart>(set, exponents, files, stripe);
            return;
        } catch (const std::bad_alloc&) {
            if (stripe <= kMinStripe) throw;
            stripe = std::max(kMinStripe, stripe / 2 & ~std::uint64_t{15});
        }
    }
}

Par2Encoder::~Par2Encoder() = default;

std::vector<ChunkConsumer*> Par2Encoder::Consumers() {
    std::vector<ChunkConsumer*> consumers;
    for (auto& part : hashes_)
        consumers.push_back(part.get());
    consumers.push_back(sums_.get());
    return consumers;
}

std::uint64_t Par2Encoder::StripeBytes() const {
    return sums_->Stripe();
}

std::vector<Par2FileHashes> Par2Encoder::Finish() {
    for (const auto& part : hashes_)
        part->Finish();
    const std::vector<std::uint32_t> crcs = sums_->Finish();
    std::vector<Par2FileHashes> hashes(crcs.size());
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        hashes[i] = hashes_[i % kHashParts]->Hashes(i);
        hashes[i].blockCrc = crcs[i];
    }
    return hashes;
}

void Par2Encoder::WriteSums(const SumSink& sink) {
    sums_->WriteSums(sink);
}

} // namespace parvex
