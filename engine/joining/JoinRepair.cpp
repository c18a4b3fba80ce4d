#include "JoinRepair.h"

#include "Host.h"
#include "JobErrors.h"
#include "JoinJob.h"
#include "JoinWriter.h"
#include "Par2Check.h"
#include "Par2ReadSet.h"
#include "Par2Rebuild.h"
#include "PublishFile.h"
#include "SliceJob.h"
#include "SliceRecovery.h"
#include "SysUtils.h"
#include "ZeroPadding.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>

namespace parvex {

namespace {

class Repair {
  public:
    Repair(JoinJob& job, const volatile bool* cancel, Host& host)
        : job_(job), set_(*job.set.recovery), cancel_(cancel), host_(host) {}
    RepairStep Run();

  private:
    bool Progress(std::int64_t bytes);
    JoinSlice* SliceNamed(const std::string& name);
    void OrderFiles();
    // Only slices are rebuilt and written back: a name from the recovery files must not
    // make the join write any other file.
    std::vector<bool> Wanted();
    bool SliceLost();
    std::string LostList() const;
    void MarkSlices();
    void ReportLosses();
    [[noreturn]] void RaiseTooMuchLost();
    bool Rebuild();
    // A verify run promises a rebuild only when the recovery blocks check and solve.
    bool JudgeRebuild();

    JoinJob& job_;
    const Par2ReadSet& set_;
    const volatile bool* cancel_;
    Host& host_;
    std::vector<Par2FileCheck> checks_;
    // The set's files in slice order, then those that are no slices: the order in which
    // messages name them.
    std::vector<std::size_t> order_;
    // Stands in for the file being read in the progress messages, which count its bytes.
    JoinSlice progress_;
};

bool Repair::Progress(std::int64_t bytes) {
    // A rebuild's turn may count more than one message's chunk holds.
    do {
        const std::int64_t piece = std::min<std::int64_t>(bytes, INT32_MAX);
        progress_.lastChunk = static_cast<std::int32_t>(piece);
        SendMessage(job_.notifyWindow, WM_JOIN_PROGRESS, jpChunkDone,
                    reinterpret_cast<std::intptr_t>(&progress_));
        bytes -= piece;
    } while (bytes > 0);
    host_.ProcessMessages();
    return !*cancel_;
}

JoinSlice* Repair::SliceNamed(const std::string& name) {
    for (JoinSlice& slice : job_.set.slices)
        if (ExtractFileName(slice.fileName) == name) return &slice;
    return nullptr;
}

void Repair::OrderFiles() {
    std::vector<bool> placed(set_.files.size(), false);
    for (const JoinSlice& slice : job_.set.slices)
        for (std::size_t f = 0; f < set_.files.size(); ++f)
            if (!placed[f] && set_.files[f].name == ExtractFileName(slice.fileName)) {
                placed[f] = true;
                order_.push_back(f);
                break;
            }
    for (std::size_t f = 0; f < set_.files.size(); ++f)
        if (!placed[f]) order_.push_back(f);
}

std::vector<bool> Repair::Wanted() {
    std::vector<bool> wanted;
    for (const Par2FileEntry& file : set_.files)
        wanted.push_back(SliceNamed(file.name) != nullptr);
    return wanted;
}

bool Repair::SliceLost() {
    std::vector<bool> wanted = Wanted();
    for (std::size_t f = 0; f < checks_.size(); ++f)
        if (wanted[f] && !checks_[f].Whole()) return true;
    return false;
}

void Repair::MarkSlices() {
    for (std::size_t f = 0; f < checks_.size(); ++f) {
        JoinSlice* slice = SliceNamed(set_.files[f].name);
        if (!slice) continue;
        const Par2FileCheck& check = checks_[f];
        slice->check = check.Whole()      ? SliceCheck::Ok
                       : check.unreadable ? SliceCheck::Unreadable
                       : !check.present   ? SliceCheck::Missing
                                          : SliceCheck::Damaged;
    }
}

// A verify run lists every slice with what the check found.
void Repair::ReportLosses() {
    for (JoinSlice& slice : job_.set.slices) {
        if (*cancel_) return;
        SendMessage(job_.notifyWindow, WM_JOIN_PROGRESS, jpSliceBegins,
                    reinterpret_cast<std::intptr_t>(&slice));
        SendMessage(job_.notifyWindow, WM_JOIN_PROGRESS, jpSliceDone,
                    reinterpret_cast<std::intptr_t>(&slice));
        host_.ProcessMessages();
        // A slice the recovery set leaves out (par2 leaves out empty files) is not checked.
        if (slice.check != SliceCheck::Ok && slice.check != SliceCheck::NotChecked)
            ++job_.damagedSlices;
    }
}

std::string Repair::LostList() const {
    std::string list;
    for (std::size_t f : order_) {
        const Par2FileCheck& check = checks_[f];
        if (check.Whole()) continue;
        if (!list.empty()) list += ", ";
        list += "\"" + (check.path.empty() ? std::string("?") : check.path) + "\"" +
                (check.unreadable ? " (cannot be read)"
                 : check.present  ? " (damaged)"
                                  : " (missing)");
    }
    return list;
}

bool OneBlockPerFile(const Par2ReadSet& set) {
    return std::all_of(set.files.begin(), set.files.end(),
                       [&](const Par2FileEntry& file) { return set.BlockCount(file) <= 1; });
}

void Repair::RaiseTooMuchLost() {
    std::string reach = OneBlockPerFile(set_)
                            ? std::to_string(job_.recoveryBlocks) +
                                  (job_.recoveryBlocks == 1 ? " slice" : " slices")
                            : std::to_string(job_.recoveryBlocks) + " of the " +
                                  std::to_string(job_.lostBlocks) + " lost blocks";
    RaiseComposed("Too much is lost to rebuild: " + LostList() +
                  ". The recovery files can rebuild " + reach + ". Nothing was written.");
}

bool Repair::Rebuild() {
    std::vector<std::string> warnings;
    // Only a repair writes beside the set; a join keeps its rebuilt slices beside the joined
    // file, where it may write.
    Par2RebuildPlace place{ExtractFilePath(job_.repair ? job_.set.base : job_.outputPath),
                           SliceSetMode(job_.set)};
    // The bar counts the bytes the rebuild makes: every lost block, of every file.
    std::int64_t made = 0;
    for (const Par2FileCheck& check : checks_)
        made += static_cast<std::int64_t>(check.LostBlocks() * set_.blockSize);
    AnnounceMoreBytes(job_, made);
    std::vector<Par2RebuiltFile> rebuilt = RebuildPar2Files(
        set_, checks_, Wanted(), place, [&](std::int64_t n) { return Progress(n); }, warnings);
    for (const std::string& warning : warnings)
        host_.MessageBox(warning, "Warning", MsgButtons::Ok, MsgIcon::Warning);
    if (rebuilt.empty()) return false;
    std::sort(rebuilt.begin(), rebuilt.end(), [&](const auto& a, const auto& b) {
        return std::find(order_.begin(), order_.end(), a.fileIndex) <
               std::find(order_.begin(), order_.end(), b.fileIndex);
    });
    for (Par2RebuiltFile& file : rebuilt) {
        const Par2FileEntry& entry = set_.files[file.fileIndex];
        job_.rebuiltFiles.push_back(entry.name);
        if (job_.repair) {
            const std::optional<FileId>& existing = checks_[file.fileIndex].existing;
            // A damaged slice is replaced as found; a missing one's name must still be free.
            file.temp->Commit(existing ? PublishFile::Replace::Agreed : PublishFile::Replace::Never,
                              existing);
        }
        JoinSlice* slice = SliceNamed(entry.name);
        if (!slice) continue;
        slice->rebuilt = true;
        slice->missing = false;
        slice->check = SliceCheck::Ok;
        slice->size = static_cast<std::int64_t>(entry.length);
        if (!job_.repair) slice->rebuiltData = file.temp;
    }
    job_.writtenBack = job_.repair;
    return true;
}

bool Repair::JudgeRebuild() {
    Par2Outlook outlook =
        JudgePar2Rebuild(set_, checks_, [&](std::int64_t) { return Progress(0); });
    job_.recoveryBlocks = outlook.usableBlocks;
    job_.rebuildable = outlook.rebuildable;
    return !outlook.stopped;
}

RepairStep Repair::Run() {
    std::string folder = ExtractFilePath(job_.set.base);
    auto checks = CheckPar2Files(set_, folder, [&](std::int64_t n) { return Progress(n); });
    if (!checks) return RepairStep::Canceled;
    checks_ = std::move(*checks);
    OrderFiles();
    job_.recoveryChecked = true;
    Par2Coverage coverage = CoverageOf(set_, checks_);
    job_.lostBlocks = coverage.lostBlocks;
    job_.recoveryBlocks = coverage.recoveryBlocks;
    MarkSlices();
    bool lost = SliceLost();
    if (job_.verifyOnly) {
        if (!lost) return RepairStep::Continue;
        // A repair without a join lists the slices as the rebuild left them.
        if (job_.repair && !coverage.Enough()) RaiseTooMuchLost();
        if (job_.repair && !Rebuild()) return RepairStep::Canceled;
        if (!job_.repair && !JudgeRebuild()) return RepairStep::Canceled;
        ReportLosses();
        return *cancel_ ? RepairStep::Canceled : RepairStep::Done;
    }
    // The marks stand in the join's report where no checksum file checks the slices again.
    if (!lost) return RepairStep::Continue;
    if (!coverage.Enough()) RaiseTooMuchLost();
    return Rebuild() ? RepairStep::Continue : RepairStep::Canceled;
}

// The slices of the set that a version finds whole.
std::set<std::string> WholeSlices(const JoinJob& job, const Par2ReadSet& version,
                                  const std::vector<Par2FileCheck>& checks) {
    std::set<std::string> slices, whole;
    for (const JoinSlice& slice : job.set.slices)
        slices.insert(ExtractFileName(slice.fileName));
    for (std::size_t f = 0; f < checks.size(); ++f)
        if (checks[f].Whole() && slices.count(version.files[f].name))
            whole.insert(version.files[f].name);
    return whole;
}

// Descriptions of one file that disagree are never mixed: the version that the slices on
// disk match best is used, and a slice that matches another version is never rebuilt
// from this one, which would replace its bytes with those of another file.
bool ChooseVersion(JoinJob& job, const volatile bool* cancel, Host& host) {
    JoinSlice progress;
    auto counted = [&](std::int64_t bytes) {
        progress.lastChunk = static_cast<std::int32_t>(bytes);
        SendMessage(job.notifyWindow, WM_JOIN_PROGRESS, jpChunkDone,
                    reinterpret_cast<std::intptr_t>(&progress));
        host.ProcessMessages();
        return !*cancel;
    };
    std::vector<std::set<std::string>> whole;
    std::vector<std::string> paths;
    std::size_t best = 0;
    for (const auto& version : job.set.recoveryVersions) {
        auto checks = CheckPar2Files(*version, ExtractFilePath(job.set.base), counted);
        if (!checks) return false;
        whole.push_back(WholeSlices(job, *version, *checks));
        if (whole.back().size() > whole[best].size()) best = whole.size() - 1;
    }
    for (const std::set<std::string>& other : whole)
        for (const std::string& name : other)
            if (!whole[best].count(name))
                RaiseComposed(
                    "The recovery files describe the slices in two ways, and the slice \"" +
                    InFolder(ExtractFilePath(job.set.base), name) +
                    "\" matches another one than the other slices. Nothing was "
                    "written.");
    job.set.recovery = job.set.recoveryVersions[best];
    return true;
}

} // namespace

bool CheckWhileCopying(const JoinJob& job) {
    if (!job.set.recovery || job.verifyOnly || !job.set.recoveryVersions.empty()) return false;
    // By name, not slice by file: a set of thousands of slices is looked at before the
    // first pump.
    std::multimap<std::string_view, std::uint64_t> lengths;
    for (const Par2FileEntry& file : job.set.recovery->files)
        lengths.emplace(file.name, file.length);
    for (const JoinSlice& slice : job.set.slices) {
        const std::string name = ExtractFileName(slice.fileName);
        auto [first, last] = lengths.equal_range(name);
        for (auto it = first; it != last; ++it)
            if (slice.missing || slice.size != static_cast<std::int64_t>(it->second)) return false;
    }
    return true;
}

RepairStep CheckAndRebuildNow(JoinJob& job, const volatile bool* cancelFlag, Host& host) {
    // Left to the copy, the check was not counted in the job's bytes; each version the
    // volumes add is checked once more.
    const auto passes = [&] {
        return static_cast<std::int64_t>(job.set.recoveryVersions.size()) + 1;
    };
    const std::int64_t counted = job.checkWhileCopying ? 0 : passes();
    if (!ReadUnreadVolumes(job.set, host))
        RaiseComposed("The recovery files do not describe the slices as \"" +
                      ExtractFileName(job.set.recoveryFiles.front()) +
                      "\" does; they cannot rebuild them. Nothing was written.");
    AnnounceMoreBytes(job, (passes() - counted) *
                               Par2CheckBytes(*job.set.recovery, ExtractFilePath(job.set.base)));
    job.checkWhileCopying = false;
    if (!job.set.recoveryVersions.empty() && !ChooseVersion(job, cancelFlag, host))
        return RepairStep::Canceled;
    return Repair(job, cancelFlag, host).Run();
}

RepairStep CheckAndRebuild(JoinJob& job, const volatile bool* cancelFlag, Host& host) {
    if (!job.set.recovery && job.verifyOnly && job.repair)
        RaiseComposed("The slice set has no recovery files (" + ExtractFileName(job.set.base) +
                      ".par2) to rebuild slices from.");
    if (!job.set.recovery) return RepairStep::Continue;
    job.checkWhileCopying = CheckWhileCopying(job);
    if (job.checkWhileCopying) {
        job.recoveryChecked = true;
        return RepairStep::Continue;
    }
    return CheckAndRebuildNow(job, cancelFlag, host);
}

CopiedSliceCheck::CopiedSliceCheck(const JoinJob& job, const std::string& sliceName) {
    if (!job.set.recovery || !job.recoveryChecked) return;
    blockSize_ = job.set.recovery->blockSize;
    for (const Par2FileEntry& file : job.set.recovery->files)
        if (file.name == sliceName) entry_ = &file;
}

void CopiedSliceCheck::EndBlock() {
    // The set hashes a short last block padded with zeros.
    FeedZeros(md5_, blockSize_ - inBlock_);
    const Md5::Digest digest = md5_.FinishOrRaise();
    ok_ = ok_ && block_ < entry_->blockMd5.size() && digest == entry_->blockMd5[block_];
    inBlock_ = 0;
    ++block_;
}

void CopiedSliceCheck::Add(const char* data, std::size_t size) {
    if (!entry_) return;
    done_ += size;
    if (entry_->blockMd5.empty()) return whole_.Update(data, size);
    while (size > 0) {
        std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, blockSize_ - inBlock_));
        md5_.Update(data, n);
        inBlock_ += n;
        data += n;
        size -= n;
        if (inBlock_ == blockSize_) EndBlock();
    }
}

bool CopiedSliceCheck::Listed() const {
    return entry_ != nullptr;
}

bool CopiedSliceCheck::Ok() {
    if (!entry_) return true;
    if (done_ != entry_->length) return false;
    if (entry_->blockMd5.empty()) return whole_.FinishOrRaise() == entry_->md5;
    if (inBlock_ > 0) EndBlock();
    return ok_ && block_ == entry_->blockMd5.size();
}

std::int64_t RecoveryCheckBytes(const JoinJob& job) {
    if (!job.set.recovery || CheckWhileCopying(job)) return 0;
    // Each version is checked once to choose one, and the one chosen once more.
    const std::int64_t passes = static_cast<std::int64_t>(job.set.recoveryVersions.size()) + 1;
    return passes * Par2CheckBytes(*job.set.recovery, ExtractFilePath(job.set.base));
}

} // namespace parvex
