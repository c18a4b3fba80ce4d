#include "Par2Decoder.h"

#include "ByteSource.h"
#include "FileStream.h"
#include "Gf16.h"
#include "Md5.h"
#include "Par2Solve.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace parvex {

namespace {

constexpr std::int64_t kMaxStripe = 4 * 1048576;
// Sets of thousands of slices would run out of descriptors if every file stayed open.
constexpr std::size_t kMaxOpenFiles = 64;
constexpr std::int64_t kRecoveryHashedHeader = 36; // set ID, type and exponent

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

class StripeDecoder {
  public:
    StripeDecoder(const Par2DecodeJob& job, const Par2Solution& solution)
        : job_(job), solution_(solution) {
        std::int64_t m = static_cast<std::int64_t>(job.lost.size());
        std::int64_t fit = (kPar2StripeBudget / (m + 1)) & ~std::int64_t{3};
        stripe_ = std::min<std::int64_t>(static_cast<std::int64_t>(job.blockSize),
                                         std::clamp<std::int64_t>(fit, 4, kMaxStripe));
        input_.resize(static_cast<std::size_t>(stripe_));
        outputs_.assign(job.lost.size(), std::vector<char>(static_cast<std::size_t>(stripe_)));
        for (std::size_t r : solution.used)
            hashes_.push_back(StartHash(job.candidates[r]));
    }

    Par2DecodeResult Run(const Par2Progress& progress);

  private:
    Md5 StartHash(const Par2RecoveryBlock& block);
    void AddInputs(std::int64_t at, std::int64_t len);
    void AddRecovery(std::int64_t at, std::int64_t len);
    void AddToLost(std::int64_t len, const std::function<std::uint16_t(std::size_t)>& factor);
    void WriteOut(std::int64_t at, std::int64_t len);
    std::vector<std::size_t> DamagedRecovery();

    const Par2DecodeJob& job_;
    const Par2Solution& solution_;
    std::int64_t stripe_ = 0;
    std::vector<char> input_;
    std::vector<std::vector<char>> outputs_;
    std::vector<Md5> hashes_;
    Sources sources_;
};

Md5 StripeDecoder::StartHash(const Par2RecoveryBlock& block) {
    Md5 md5;
    char header[kRecoveryHashedHeader];
    std::int64_t at = block.packetOffset + static_cast<std::int64_t>(Par2HeaderOffset::kSetId);
    std::int64_t n = sources_.Get(block.path).ReadAt(at, header, kRecoveryHashedHeader);
    md5.Update(header, static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
    return md5;
}

void StripeDecoder::AddToLost(std::int64_t len,
                              const std::function<std::uint16_t(std::size_t)>& factor) {
    for (std::size_t j = 0; j < outputs_.size(); ++j)
        if (std::uint16_t f = factor(j))
            Gf16::MultiplyAdd(outputs_[j].data(), input_.data(), static_cast<std::size_t>(len), f);
}

// A block that ends before this stripe adds nothing; zeros stand in for its missing tail.
void StripeDecoder::AddInputs(std::int64_t at, std::int64_t len) {
    for (std::size_t i = 0; i < job_.known.size(); ++i) {
        const Par2Span& span = job_.known[i];
        std::int64_t want = std::min(len, span.length - at);
        if (want <= 0) continue;
        std::int64_t n = sources_.Get(span.path).ReadAt(span.offset + at, input_.data(), want);
        if (n < want)
            throw FileError(FileError::Op::Read, FileError::Reason::Changed, 0, span.path);
        std::memset(input_.data() + want, 0, static_cast<std::size_t>(len - want));
        AddToLost(len, [&](std::size_t j) { return solution_.Input(j, i); });
    }
}

void StripeDecoder::AddRecovery(std::int64_t at, std::int64_t len) {
    for (std::size_t r = 0; r < solution_.used.size(); ++r) {
        const Par2RecoveryBlock& block = job_.candidates[solution_.used[r]];
        std::int64_t n =
            sources_.Get(block.path).ReadAt(block.DataOffset() + at, input_.data(), len);
        if (n < len)
            std::memset(input_.data() + std::max<std::int64_t>(n, 0), 0,
                        static_cast<std::size_t>(len - std::max<std::int64_t>(n, 0)));
        hashes_[r].Update(input_.data(), static_cast<std::size_t>(len));
        AddToLost(len, [&](std::size_t j) { return solution_.Recovery(j, r); });
    }
}

void StripeDecoder::WriteOut(std::int64_t at, std::int64_t len) {
    for (std::size_t j = 0; j < outputs_.size(); ++j) {
        const Par2Output& out = job_.lost[j];
        std::int64_t count = std::min(len, out.length - at);
        if (count <= 0 || !out.file) continue;
        out.file->WriteAt(out.offset + at, outputs_[j].data(), count);
    }
}

std::vector<std::size_t> StripeDecoder::DamagedRecovery() {
    std::vector<std::size_t> damaged;
    for (std::size_t r = 0; r < solution_.used.size(); ++r) {
        const Par2RecoveryBlock& block = job_.candidates[solution_.used[r]];
        Md5::Digest expected{};
        std::int64_t at = block.packetOffset + static_cast<std::int64_t>(Par2HeaderOffset::kHash);
        sources_.Get(block.path).ReadAt(at, expected.data(), 16);
        if (hashes_[r].FinishOrRaise() != expected) damaged.push_back(solution_.used[r]);
    }
    return damaged;
}

Par2DecodeResult StripeDecoder::Run(const Par2Progress& progress) {
    std::int64_t blockSize = static_cast<std::int64_t>(job_.blockSize);
    for (std::int64_t at = 0; at < blockSize; at += stripe_) {
        std::int64_t len = std::min(stripe_, blockSize - at);
        for (std::vector<char>& out : outputs_)
            std::memset(out.data(), 0, static_cast<std::size_t>(len));
        AddInputs(at, len);
        AddRecovery(at, len);
        WriteOut(at, len);
        if (!progress(len * static_cast<std::int64_t>(job_.lost.size())))
            return {Par2DecodeResult::Outcome::Stopped, {}};
    }
    std::vector<std::size_t> damaged = DamagedRecovery();
    if (!damaged.empty()) return {Par2DecodeResult::Outcome::BadRecovery, damaged};
    return {};
}

} // namespace

Par2DecodeResult DecodePar2(const Par2DecodeJob& job, const Par2Progress& progress) {
    std::vector<std::uint32_t> exponents;
    for (const Par2RecoveryBlock& block : job.candidates)
        exponents.push_back(block.exponent);
    std::optional<Par2Solution> solution =
        SolvePar2(job.lostConstants, job.knownConstants, exponents);
    if (!solution) return {Par2DecodeResult::Outcome::Unsolvable, {}};
    return StripeDecoder(job, *solution).Run(progress);
}

} // namespace parvex
