#include "Par2Rebuild.h"

#include "ByteSource.h"
#include "FileStream.h"
#include "JobErrors.h"
#include "Md5.h"
#include "Par2Constants.h"
#include "Par2Decoder.h"
#include "Par2Solve.h"
#include "PublishFile.h"
#include "SysUtils.h"

#include <algorithm>
#include <set>

namespace parvex {

namespace {

constexpr std::int64_t kCopyChunk = 1048576;
// The solver's tables stay well inside the heap the decoder may use.
constexpr std::uint64_t kMaxSolveBytes = 64 * 1048576;

void CopyRange(const ByteSource& from, FileStream& to, std::int64_t at, std::int64_t count) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min(count, kCopyChunk)));
    for (std::int64_t done = 0; done < count;) {
        std::int64_t n =
            from.ReadAt(at + done, buffer.data(), std::min<std::int64_t>(kCopyChunk, count - done));
        if (n <= 0)
            throw FileError(FileError::Op::Read, FileError::Reason::Changed, 0, from.Name());
        to.WriteAt(at + done, buffer.data(), n);
        done += n;
    }
}

// "1 block is", "2 blocks are".
std::string Counted(std::size_t n, const std::string& word, const std::string& verb) {
    return std::to_string(n) + " " + word + (n == 1 ? " " + verb : "s are");
}

class Rebuild {
  public:
    Rebuild(const Par2ReadSet& set, const std::vector<Par2FileCheck>& checks,
            const std::vector<bool>& wanted, const Par2RebuildPlace& place,
            std::vector<std::string>& warnings)
        : set_(set), checks_(checks), wanted_(wanted), place_(place), warnings_(warnings),
          constants_(Par2InputConstants(static_cast<std::size_t>(set.TotalBlocks()))) {}

    std::vector<Par2RebuiltFile> Run(const Par2Progress& progress);

  private:
    std::int64_t BlockBytes(std::size_t file, std::uint64_t block) const {
        std::int64_t at = static_cast<std::int64_t>(block * set_.blockSize);
        return std::min(static_cast<std::int64_t>(set_.blockSize),
                        static_cast<std::int64_t>(set_.files[file].length) - at);
    }
    void StartFile(std::size_t f);
    void AddBlocks(std::size_t f, std::uint64_t first);
    void PickCandidates();
    bool Decode(const Par2Progress& progress);
    void CheckRebuilt(const Par2RebuiltFile& rebuilt);

    const Par2ReadSet& set_;
    const std::vector<Par2FileCheck>& checks_;
    const std::vector<bool>& wanted_;
    const Par2RebuildPlace& place_;
    std::vector<std::string>& warnings_;
    std::vector<std::uint16_t> constants_;
    Par2DecodeJob job_;
    std::vector<Par2RebuiltFile> rebuilt_;
};

// The blocks that are still good go across first; the decoder fills the gaps.
void Rebuild::StartFile(std::size_t f) {
    const Par2FileCheck& check = checks_[f];
    Par2RebuiltFile& rebuilt = rebuilt_.emplace_back();
    rebuilt.fileIndex = f;
    rebuilt.temp =
        std::make_shared<PublishFile>(InFolder(place_.tempFolder, set_.files[f].name), place_.mode);
    FileStream& stream = rebuilt.temp->Stream();
    if (check.present && check.LostBlocks() < check.blockOk.size()) {
        FileSource original(check.path);
        for (std::uint64_t b = 0; b < check.blockOk.size(); ++b)
            if (check.blockOk[b])
                CopyRange(original, stream, static_cast<std::int64_t>(b * set_.blockSize),
                          BlockBytes(f, b));
    }
    stream.Truncate(static_cast<std::int64_t>(set_.files[f].length));
}

void Rebuild::AddBlocks(std::size_t f, std::uint64_t first) {
    const Par2FileCheck& check = checks_[f];
    for (std::uint64_t b = 0; b < check.blockOk.size(); ++b) {
        std::int64_t at = static_cast<std::int64_t>(b * set_.blockSize);
        std::uint16_t constant = constants_[static_cast<std::size_t>(first + b)];
        if (check.blockOk[b]) {
            job_.known.push_back({check.path, at, BlockBytes(f, b)});
            job_.knownConstants.push_back(constant);
        } else {
            FileStream* file = wanted_[f] ? &rebuilt_.back().temp->Stream() : nullptr;
            job_.lost.push_back({file, check.path, at, BlockBytes(f, b)});
            job_.lostConstants.push_back(constant);
        }
    }
}

void Rebuild::PickCandidates() {
    std::set<std::uint32_t> seen;
    for (const Par2RecoveryBlock& block : set_.recovery)
        if (seen.insert(block.exponent).second) job_.candidates.push_back(block);
}

void SetAside(std::vector<Par2RecoveryBlock>& candidates, const std::vector<std::size_t>& damaged,
              std::vector<std::string>& warnings) {
    for (auto it = damaged.rbegin(); it != damaged.rend(); ++it) {
        warnings.push_back("A recovery block in \"" + candidates[*it].path +
                           "\" is damaged; set aside.");
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(*it));
    }
}

bool Rebuild::Decode(const Par2Progress& progress) {
    if (Par2SolveBytes(job_.lost.size(), job_.known.size(), job_.candidates.size()) >
        kMaxSolveBytes)
        RaiseComposed("Too many blocks are lost to rebuild them at once (" +
                      std::to_string(job_.lost.size()) + ").");
    for (;;) {
        Par2DecodeResult result = DecodePar2(job_, progress);
        switch (result.outcome) {
        case Par2DecodeResult::Outcome::Done:
            return true;
        case Par2DecodeResult::Outcome::Stopped:
            return false;
        case Par2DecodeResult::Outcome::Unsolvable:
            RaiseComposed("The recovery files cannot rebuild the lost data: " +
                          Counted(job_.lost.size(), "block", "is") + " lost, " +
                          Counted(job_.candidates.size(), "recovery block", "is") + " usable.");
        case Par2DecodeResult::Outcome::BadRecovery:
            SetAside(job_.candidates, result.damaged, warnings_);
        }
    }
}

void Rebuild::CheckRebuilt(const Par2RebuiltFile& rebuilt) {
    const Par2FileEntry& entry = set_.files[rebuilt.fileIndex];
    FileStream& stream = rebuilt.temp->Stream();
    stream.Seek(0);
    std::vector<char> buffer(static_cast<std::size_t>(kCopyChunk));
    Md5 md5;
    while (std::int64_t n = stream.Read(buffer.data(), kCopyChunk))
        md5.Update(buffer.data(), static_cast<std::size_t>(n));
    stream.Seek(0);
    if (md5.FinishOrRaise() != entry.md5)
        RaiseComposed("The rebuilt file \"" + checks_[rebuilt.fileIndex].path +
                      "\" does not match its checksum in the recovery files.");
}

std::vector<Par2RebuiltFile> Rebuild::Run(const Par2Progress& progress) {
    job_.blockSize = set_.blockSize;
    std::uint64_t first = 0;
    for (std::size_t f = 0; f < set_.files.size(); ++f) {
        if (wanted_[f] && !checks_[f].Whole()) StartFile(f);
        AddBlocks(f, first);
        first += checks_[f].blockOk.size();
    }
    PickCandidates();
    if (!job_.lost.empty() && !Decode(progress)) return {};
    for (const Par2RebuiltFile& rebuilt : rebuilt_)
        CheckRebuilt(rebuilt);
    return std::move(rebuilt_);
}

} // namespace

Par2Coverage CoverageOf(const Par2ReadSet& set, const std::vector<Par2FileCheck>& checks) {
    Par2Coverage coverage;
    for (const Par2FileCheck& check : checks)
        coverage.lostBlocks += check.LostBlocks();
    coverage.recoveryBlocks = set.DistinctRecoveryBlocks();
    return coverage;
}

std::vector<Par2RebuiltFile>
RebuildPar2Files(const Par2ReadSet& set, const std::vector<Par2FileCheck>& checks,
                 const std::vector<bool>& wanted, const Par2RebuildPlace& place,
                 const Par2Progress& progress, std::vector<std::string>& warnings) {
    try {
        return Rebuild(set, checks, wanted, place, warnings).Run(progress);
    } catch (const FileError& e) {
        RaiseJoinFileError(e);
    }
}

} // namespace parvex
