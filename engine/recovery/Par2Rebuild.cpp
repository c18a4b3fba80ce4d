/*
 * Works out whether lost blocks of a PAR2 set can be rebuilt, and rebuilds them. CoverageOf only
 * compares counts and JudgePar2Rebuild runs the solve without touching file data, while
 * RebuildPar2Files does the work through one Rebuild object. That object walks the files in the
 * set's order, copies good blocks into temporary files, lists each block as known or lost, has the
 * decoder fill the gaps and checks each result's MD5. The order of the walk matters, because a
 * block's constant is found by its number across the whole set. A step that returns false was
 * stopped and leads to an empty result; failures leave as raised errors.
 */
#include "Par2Rebuild.h"

#include "ByteSource.h"
#include "FileStream.h"
#include "JobErrors.h"
#include "Md5.h"
#include "Par2Constants.h"
#include "Par2Decoder.h"
#include "Par2Pump.h"
#include "Par2Solve.h"
#include "PublishFile.h"
#include "SysUtils.h"

#include <algorithm>
#include <new>
#include <set>

namespace parvex {

namespace {

constexpr std::int64_t kCopyChunk = 1048576;

bool CopyRange(const ByteSource& from, FileStream& to, std::int64_t at, std::int64_t count,
               Par2Pump& pump) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min(count, kCopyChunk)));
    for (std::int64_t done = 0; done < count;) {
        std::int64_t n =
            from.ReadAt(at + done, buffer.data(), std::min<std::int64_t>(kCopyChunk, count - done));
        // The check found this block good, so a file that now ends inside it has changed since;
        // going on would leave a gap in the copy.
        if (n <= 0)
            throw FileError(FileError::Op::Read, FileError::Reason::Changed, 0, from.Name());
        to.WriteAt(at + done, buffer.data(), n);
        done += n;
        // Each byte counts twice as progress, once read and once written.
        if (!pump.Moved(2 * n)) return false;
    }
    return true;
}

// One line for each volume, however many of its blocks are damaged.
void WarnDamaged(const std::vector<Par2RecoveryBlock>& candidates,
                 const std::vector<std::size_t>& damaged, std::vector<std::string>& warnings) {
    // A list rather than a map, so that the warnings keep the order in which the damaged volumes
    // first turned up.
    std::vector<std::pair<std::string, std::size_t>> perFile;
    for (std::size_t c : damaged) {
        const std::string& path = candidates[c].path;
        auto it = std::find_if(perFile.begin(), perFile.end(),
                               [&](const auto& file) { return file.first == path; });
        if (it == perFile.end())
            perFile.emplace_back(path, 1);
        else
            ++it->second;
    }
    for (const auto& [path, count] : perFile)
        warnings.push_back(count == 1
                               ? "A recovery block in \"" + path + "\" is damaged; set aside."
                               : std::to_string(count) + " recovery blocks in \"" + path +
                                     "\" are damaged; set aside.");
}

// "1 block is", "2 blocks are".
std::string Counted(std::size_t n, const std::string& word, const std::string& verb) {
    // The verb is used for exactly one only; zero takes the plural, as in "0 blocks are".
    return std::to_string(n) + " " + word + (n == 1 ? " " + verb : "s are");
}

// Good for one Run, which fills job_ and then moves rebuilt_ out. It keeps references to its
// arguments, so they must outlive it; checks and wanted are indexed like the set's files.
class Rebuild {
  public:
    Rebuild(const Par2ReadSet& set, const std::vector<Par2FileCheck>& checks,
            const std::vector<bool>& wanted, const Par2RebuildPlace& place,
            std::vector<std::string>& warnings)
        : set_(set), checks_(checks), wanted_(wanted), place_(place), warnings_(warnings),
          constants_(Par2InputConstants(static_cast<std::size_t>(set.TotalBlocks()))) {}

    std::vector<Par2RebuiltFile> Run(Par2Pump& pump);

  private:
    // The last block of a file may be short: with blocks of 1000 bytes and a file of 2500, block 2
    // starts at 2000 and has min(1000, 500) = 500 bytes.
    std::int64_t BlockBytes(std::size_t file, std::uint64_t block) const {
        std::int64_t at = static_cast<std::int64_t>(block * set_.blockSize);
        return std::min(static_cast<std::int64_t>(set_.blockSize),
                        static_cast<std::int64_t>(set_.files[file].length) - at);
    }
    bool StartFile(std::size_t f, Par2Pump& pump);
    void AddBlocks(std::size_t f, std::uint64_t first);
    bool Decode(Par2Pump& pump);
    bool CheckRebuilt(const Par2RebuiltFile& rebuilt, Par2Pump& pump);

    const Par2ReadSet& set_;
    const std::vector<Par2FileCheck>& checks_;
    const std::vector<bool>& wanted_;
    const Par2RebuildPlace& place_;
    std::vector<std::string>& warnings_;
    std::vector<std::uint16_t> constants_;
    // The lost entries point at streams of the files in rebuilt_, so those must stay alive until
    // the decoder is done. They are held by shared pointers, so growth of rebuilt_ does not move
    // them.
    Par2DecodeJob job_;
    std::vector<Par2RebuiltFile> rebuilt_;
};

// The blocks that are still good go across first; the decoder fills the gaps.
bool Rebuild::StartFile(std::size_t f, Par2Pump& pump) {
    const Par2FileCheck& check = checks_[f];
    Par2RebuiltFile& rebuilt = rebuilt_.emplace_back();
    rebuilt.fileIndex = f;
    rebuilt.temp =
        std::make_shared<PublishFile>(InFolder(place_.tempFolder, set_.files[f].name), place_.mode);
    FileStream& stream = rebuilt.temp->Stream();
    // With no good block there is nothing to copy, and the original, which may not exist, is not
    // opened.
    if (check.present && check.LostBlocks() < check.blockOk.size()) {
        FileSource original(check.path);
        for (std::uint64_t b = 0; b < check.blockOk.size(); ++b)
            if (check.blockOk[b] &&
                !CopyRange(original, stream, static_cast<std::int64_t>(b * set_.blockSize),
                           BlockBytes(f, b), pump))
                return false;
    }
    // The length comes from the set, not from what was copied: the last blocks may be among the
    // lost ones.
    stream.Truncate(static_cast<std::int64_t>(set_.files[f].length));
    return true;
}

// Each block and its constant go to the same position in paired lists, which must stay in step.
// first is the set-wide number of the file's block 0: after a file of 3 blocks it is 3, so block 1
// of the next file uses constants_[4].
void Rebuild::AddBlocks(std::size_t f, std::uint64_t first) {
    const Par2FileCheck& check = checks_[f];
    for (std::uint64_t b = 0; b < check.blockOk.size(); ++b) {
        std::int64_t at = static_cast<std::int64_t>(b * set_.blockSize);
        std::uint16_t constant = constants_[static_cast<std::size_t>(first + b)];
        if (check.blockOk[b]) {
            job_.known.push_back({check.path, at, BlockBytes(f, b)});
            job_.knownConstants.push_back(constant);
        } else {
            // The last entry is this file's own only because Run calls StartFile for it just
            // before. A null stream marks a block that is solved for but written nowhere.
            FileStream* file = wanted_[f] ? &rebuilt_.back().temp->Stream() : nullptr;
            job_.lost.push_back({file, check.path, at, BlockBytes(f, b)});
            job_.lostConstants.push_back(constant);
        }
    }
}

// True means the gaps are filled, false that the run was stopped; too little usable recovery data
// raises an error that gives both counts.
bool Rebuild::Decode(Par2Pump& pump) {
    job_.candidates = set_.recovery;
    Par2DecodeResult result = DecodePar2(job_, pump);
    WarnDamaged(job_.candidates, result.damaged, warnings_);
    switch (result.outcome) {
    case Par2DecodeResult::Outcome::Done:
        return true;
    case Par2DecodeResult::Outcome::Stopped:
        return false;
    case Par2DecodeResult::Outcome::Unsolvable:
        break;
    }
    // Blocks not read are counted as usable: the solve needed no more of them.
    std::set<std::size_t> damaged(result.damaged.begin(), result.damaged.end());
    // Counted by exponent, as copies of one recovery block add no further equation: two intact
    // blocks with exponent 5 count once.
    std::set<std::uint32_t> usable;
    for (std::size_t c = 0; c < job_.candidates.size(); ++c)
        if (damaged.count(c) == 0) usable.insert(job_.candidates[c].exponent);
    RaiseComposed("The recovery files cannot rebuild the lost data: " +
                  Counted(job_.lost.size(), "block", "is") + " lost, " +
                  Counted(usable.size(), "recovery block", "is") + " usable.");
}

// Reads the finished file back from its start, so copied and decoded bytes are checked alike, and
// leaves the stream rewound when the read completes.
bool Rebuild::CheckRebuilt(const Par2RebuiltFile& rebuilt, Par2Pump& pump) {
    const Par2FileEntry& entry = set_.files[rebuilt.fileIndex];
    FileStream& stream = rebuilt.temp->Stream();
    stream.Seek(0);
    std::vector<char> buffer(static_cast<std::size_t>(kCopyChunk));
    Md5 md5;
    while (std::int64_t n = stream.Read(buffer.data(), kCopyChunk)) {
        md5.Update(buffer.data(), static_cast<std::size_t>(n));
        if (!pump.Moved(n)) return false;
    }
    stream.Seek(0);
    if (md5.FinishOrRaise() != entry.md5)
        RaiseComposed("The rebuilt file \"" + checks_[rebuilt.fileIndex].path +
                      "\" does not match its checksum in the recovery files.");
    return true;
}

// Stopped at any point, the rebuilt files are dropped unnamed: nothing half-written stays.
std::vector<Par2RebuiltFile> Rebuild::Run(Par2Pump& pump) {
    job_.blockSize = set_.blockSize;
    std::uint64_t first = 0;
    // Files that are whole or not wanted take part too: their good blocks are known inputs to the
    // equations, and their blocks must be counted for later files to get the right constants.
    for (std::size_t f = 0; f < set_.files.size(); ++f) {
        if (wanted_[f] && !checks_[f].Whole() && !StartFile(f, pump)) return {};
        AddBlocks(f, first);
        first += checks_[f].blockOk.size();
    }
    // With no block lost the copied blocks are all there is to write, and the decoder is not
    // called; the MD5 check below still runs.
    if (!job_.lost.empty() && !Decode(pump)) return {};
    for (const Par2RebuiltFile& rebuilt : rebuilt_)
        if (!CheckRebuilt(rebuilt, pump)) return {};
    // This is empty as well when no wanted file needed rebuilding, so an empty result alone does
    // not tell that the run was stopped.
    return std::move(rebuilt_);
}

} // namespace

// Counts lost blocks over all files, wanted or not. Enough is needed for a rebuild but does not
// prove that the equations can be solved; JudgePar2Rebuild settles that.
Par2Coverage CoverageOf(const Par2ReadSet& set, const std::vector<Par2FileCheck>& checks) {
    Par2Coverage coverage;
    for (const Par2FileCheck& check : checks)
        coverage.lostBlocks += check.LostBlocks();
    coverage.recoveryBlocks = set.DistinctRecoveryBlocks();
    return coverage;
}

Par2Outlook JudgePar2Rebuild(const Par2ReadSet& set, const std::vector<Par2FileCheck>& checks,
                             const Par2Progress& progress) {
    Par2Outlook outlook;
    Par2Pump pump(progress);
    // Every block the reader kept matched its MD5 as the files were read: reading them again
    // here would only hash the volumes twice. A rebuild checks each again as it uses it.
    outlook.usableBlocks = set.DistinctRecoveryBlocks();
    std::vector<std::uint16_t> constants =
        Par2InputConstants(static_cast<std::size_t>(set.TotalBlocks()));
    std::vector<std::uint16_t> lost;
    std::size_t block = 0;
    // Numbers the blocks straight through all files, as Rebuild does, so that both pick the same
    // constants.
    for (const Par2FileCheck& check : checks)
        for (bool ok : check.blockOk) {
            if (!ok) lost.push_back(constants[block]);
            ++block;
        }
    // The counts settle these cases without a solve: nothing lost is rebuildable, while 3 lost
    // blocks against 2 distinct exponents are not.
    if (lost.empty() || lost.size() > outlook.usableBlocks) {
        outlook.rebuildable = lost.empty();
        return outlook;
    }
    std::vector<std::uint32_t> candidates;
    for (const Par2RecoveryBlock& r : set.recovery)
        candidates.push_back(r.exponent);
    std::set<std::uint32_t> taken;
    // Accepts an exponent the first time only, since a second copy would repeat an equation: of 0,
    // 1, 1, 2 the third is refused. Asking marks it as taken, so asking again about the same
    // candidate gives false too.
    auto usable = [&](std::size_t c) { return taken.insert(candidates[c]).second; };
    try {
        Par2SolveResult solved = SolvePar2(lost, candidates, usable, pump);
        // Both flags stay false when the solve ran to its end without a solution.
        outlook.stopped = solved.outcome == Par2SolveResult::Outcome::Stopped;
        outlook.rebuildable = solved.outcome == Par2SolveResult::Outcome::Solved;
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory(__FILE__, __LINE__);
    }
    return outlook;
}

std::vector<Par2RebuiltFile>
RebuildPar2Files(const Par2ReadSet& set, const std::vector<Par2FileCheck>& checks,
                 const std::vector<bool>& wanted, const Par2RebuildPlace& place,
                 const Par2Progress& progress, std::vector<std::string>& warnings) {
    // An exception on the way destroys the Rebuild and the temporary files it holds before the
    // handlers turn it into a job error.
    try {
        Par2Pump pump(progress);
        return Rebuild(set, checks, wanted, place, warnings).Run(pump);
    } catch (const FileError& e) {
        RaiseJoinFileError(e);
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory(__FILE__, __LINE__);
    }
}

} // namespace parvex
