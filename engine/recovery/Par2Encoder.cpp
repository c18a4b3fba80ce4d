#include "Par2Encoder.h"

#include "FileStream.h"
#include "Gf16.h"
#include "StreamHasher.h"
#include "ZeroPadding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace parvex {

namespace {

constexpr std::uint64_t k16k = 16384;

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

// The MD5 of each file, of its first 16 KiB and of its block padded with zeros, in one pass.
class Par2Encoder::HashPart : public ChunkConsumer {
  public:
    explicit HashPart(const Par2Set& set) : set_(set) { hashes_.reserve(set.Files()); }

    void Consume(const char* data, std::size_t bytes, bool endsSlice) noexcept override {
        if (failure_.Failed()) return;
        try {
            Take(data, bytes);
            if (endsSlice) EndFile();
        } catch (...) {
            failure_.Keep(std::current_exception());
        }
    }

    std::vector<Par2FileHashes> Finish() {
        failure_.RaiseIfAny();
        if (hashes_.size() != set_.Files()) RaiseMismatch();
        return hashes_;
    }

  private:
    void Take(const char* data, std::size_t bytes) {
        if (bytes == 0) return;
        if (hashes_.size() >= set_.Files()) RaiseMismatch();
        if (offset_ < k16k) first16k_.Update(data, std::min<std::uint64_t>(bytes, k16k - offset_));
        file_.Update(data, bytes);
        offset_ += bytes;
    }

    void EndFile() {
        const std::size_t index = hashes_.size();
        if (index >= set_.Files()) RaiseMismatch();
        const Par2Input& input = set_.Input(index);
        // The set's file IDs were made from what the source held before the copy.
        if (offset_ != input.length || first16k_.FinishOrRaise() != input.md5First16k)
            RaiseMismatch();
        Par2FileHashes h;
        if (offset_ == set_.BlockSize()) {
            h.md5 = h.blockMd5 = file_.FinishOrRaise();
        } else {
            Md5 block = file_.Clone();
            h.md5 = file_.FinishOrRaise();
            FeedZeros(block, set_.BlockSize() - offset_);
            h.blockMd5 = block.FinishOrRaise();
        }
        hashes_.push_back(h);
        offset_ = 0;
    }

    const Par2Set& set_;
    Md5 file_;
    Md5 first16k_;
    std::uint64_t offset_ = 0;
    std::vector<Par2FileHashes> hashes_;
    Failure failure_;
};

// The CRC32 of each block and the recovery sums: every 16-bit word of file i adds
// constant_i^exponent times itself to the same word of each recovery block.
class Par2Encoder::SumPart : public ChunkConsumer {
  public:
    SumPart(const Par2Set& set, std::vector<Par2Region> regions)
        : set_(set), regions_(std::move(regions)), factors_(regions_.size()),
          scratch_(new char[StreamHasher::kChunkSize]) {
        crcs_.reserve(set.Files());
        SetFactors();
    }

    void Consume(const char* data, std::size_t bytes, bool endsSlice) noexcept override {
        if (failure_.Failed()) return;
        try {
            if (bytes > 0 && crcs_.size() >= set_.Files()) RaiseMismatch();
            crc_.Update(data, bytes);
            fileBytes_ += bytes;
            TakeWords(data, bytes);
            if (endsSlice) EndFile();
        } catch (...) {
            failure_.Keep(std::current_exception());
        }
    }

    std::vector<std::uint32_t> Finish() {
        failure_.RaiseIfAny();
        if (crcs_.size() != set_.Files()) RaiseMismatch();
        return crcs_;
    }

  private:
    void SetFactors() {
        if (crcs_.size() >= set_.Files()) return;
        const std::uint16_t constant = set_.Constant(crcs_.size());
        for (std::size_t r = 0; r < regions_.size(); ++r)
            factors_[r] = Gf16::Power(constant, regions_[r].exponent);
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
        // The padding of an odd file's last word is already in offset_: the CRC counts from
        // the file's own length.
        FeedZeros(crc_, set_.BlockSize() - std::min(set_.BlockSize(), fileBytes_));
        crcs_.push_back(crc_.Value());
        crc_.Reset();
        offset_ = 0;
        fileBytes_ = 0;
        SetFactors();
    }

    void Add(const char* words, std::size_t bytes) {
        while (bytes > 0) {
            const std::size_t piece = std::min(bytes, StreamHasher::kChunkSize);
            for (std::size_t r = 0; r < regions_.size(); ++r)
                AddToRegion(regions_[r], factors_[r], words, piece);
            offset_ += piece;
            written_ = std::max(written_, offset_);
            words += piece;
            bytes -= piece;
        }
    }

    void AddToRegion(const Par2Region& region, std::uint16_t factor, const char* words,
                     std::size_t bytes) {
        char* sum = scratch_.get();
        // Past what any file has reached, a region holds nothing yet: the sum starts at zero.
        const std::uint64_t held =
            written_ > offset_ ? std::min<std::uint64_t>(written_ - offset_, bytes) : 0;
        if (held > 0) ReadAt(region, sum, held, offset_);
        std::memset(sum + held, 0, bytes - held);
        Gf16::MultiplyAdd(sum, words, bytes, factor);
        WriteAt(region, sum, bytes, offset_);
    }

    static void ReadAt(const Par2Region& region, char* buffer, std::uint64_t count,
                       std::uint64_t at) {
        const auto wanted = static_cast<std::int64_t>(count);
        if (region.file->ReadAt(static_cast<std::int64_t>(region.offset + at), buffer, wanted) <
            wanted)
            throw FileError(FileError::Op::Read, FileError::Reason::System, EIO, region.path);
    }

    static void WriteAt(const Par2Region& region, const char* buffer, std::uint64_t count,
                        std::uint64_t at) {
        region.file->WriteAt(static_cast<std::int64_t>(region.offset + at), buffer,
                             static_cast<std::int64_t>(count));
    }

    const Par2Set& set_;
    std::vector<Par2Region> regions_;
    std::vector<std::uint16_t> factors_;
    std::unique_ptr<char[]> scratch_;
    Crc32 crc_;
    std::vector<std::uint32_t> crcs_;
    std::uint64_t offset_ = 0;    // within the current file, in whole words
    std::uint64_t fileBytes_ = 0; // of the current file
    std::uint64_t written_ = 0;   // how far any file has reached into the regions
    char carry_ = 0;
    bool hasCarry_ = false;
    Failure failure_;
};

Par2Encoder::Par2Encoder(const Par2Set& set, std::vector<Par2Region> regions)
    : hashes_(std::make_unique<HashPart>(set)),
      sums_(std::make_unique<SumPart>(set, std::move(regions))) {}

Par2Encoder::~Par2Encoder() = default;

ChunkConsumer& Par2Encoder::Hashes() {
    return *hashes_;
}

ChunkConsumer& Par2Encoder::Sums() {
    return *sums_;
}

std::vector<Par2FileHashes> Par2Encoder::Finish() {
    std::vector<Par2FileHashes> hashes = hashes_->Finish();
    const std::vector<std::uint32_t> crcs = sums_->Finish();
    for (std::size_t i = 0; i < hashes.size(); ++i)
        hashes[i].blockCrc = crcs[i];
    return hashes;
}

} // namespace parvex
