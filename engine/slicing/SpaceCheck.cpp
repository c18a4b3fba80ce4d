/*
 * Works out, before any file is created, whether the planned files fit on the disks they go to.
 * Each target, the script and the extra files are added up per file system, in whole blocks, next
 * to the space that replaced files return. The totals are then walked twice: first to refuse files
 * too large for FAT, then to ask about missing space. Both refusals and a declined question leave
 * as job errors, so a return means the job may go on.
 */
#include "SpaceCheck.h"

#include "BatchFile.h"
#include "FolderEntries.h"
#include "GroupDigits.h"
#include "Host.h"
#include "SliceExtras.h"
#include "SysUtils.h"
#include "VolumeInfo.h"

#include <map>

namespace parvex {

namespace {

// What the job writes on one file system and what it takes back there.
struct FileSystemNeed {
    FileSystemInfo info;
    std::string folder; // the first target folder seen on it, for the messages
    std::uint64_t needed = 0;
    std::uint64_t givenBack = 0;
    std::int64_t largestFile = 0;
    std::int64_t largestExtra = 0;
    std::string largestExtraPath;
};

// Rounds up to whole blocks, since a partly filled block is taken entirely: with 4096-byte blocks,
// 1 byte needs 4096, 4097 bytes need 8192 and 0 bytes need none.
std::uint64_t WholeBlocks(std::uint64_t bytes, std::uint64_t blockSize) {
    // A probe may report 0, which would divide by zero below; a size of 1 leaves the byte count as
    // it is.
    if (blockSize == 0) blockSize = 1;
    return (bytes + blockSize - 1) / blockSize * blockSize;
}

// A bare file name lies in the current folder, and "./" gives the probe a path it can look up.
std::string FolderOf(const std::string& path) {
    std::string folder = ExtractFilePath(path);
    return folder.empty() ? "./" : folder;
}

// An upper bound of the script's size, close enough not to ask for room that is there:
// header and tail, every entry with its separator, and a new copy command at every split.
std::uint64_t BatchFileBytes(const SliceJob& job) {
    // Measured after escaping, because escaping can change the length; the 2 is for the
    // surrounding quotes.
    std::uint64_t quoted = EscapeBatchName(job.sourceName).size() + 2;
    std::uint64_t entries = 0;
    for (const SliceTarget* t = job.targets; t; t = t->next)
        entries += EscapeBatchName(ExtractFileName(t->fileName)).size() + 8;
    // The division drops the remainder, so the added 1 covers the last, partly filled command and
    // gives even a short list one command.
    std::uint64_t splits = entries / BatchFile::kSplitTotal + 1;
    return 160 + 2 * quoted + entries + splits * (2 * quoted + 16);
}

// A replaced file gives its blocks back when it is truncated. Only plain files count: a
// link may lead onto another file system.
std::uint64_t ReplacedBytes(const std::string& path, FolderEntries& entries) {
    FileInfo info;
    // The folder listing is asked first, so names it rules out cost no lookup of their own.
    // Whatever is absent, unreadable or not a plain file counts as 0, which can only make the
    // estimate of needed space larger.
    if (!entries.MayExist(path) || EntryInfo(path, info) != 0 || !info.IsRegular()) return 0;
    return static_cast<std::uint64_t>(info.size);
}

// Keeps one running total per device. Folders on the same file system draw on the same free space,
// so their files must be summed before they are compared with it.
class NeedsByFileSystem {
  public:
    explicit NeedsByFileSystem(const FileSystemProbe& probe) : probe_(probe) {}

    void Add(const std::string& path, std::int64_t size, bool extra = false) {
        std::string folder = FolderOf(path);
        // Targets usually follow one another in the same folder, so the probe runs only when the
        // folder differs from the previous one. A failed lookup is kept too: last_ stays null and
        // further files there are skipped.
        if (folder != lastFolder_) {
            lastFolder_ = folder;
            last_ = Lookup(folder);
        }
        if (!last_) return;
        std::uint64_t blockSize = last_->info.blockSize;
        last_->needed += WholeBlocks(static_cast<std::uint64_t>(size), blockSize);
        // Rounded per file like the need, so replacing a 5000-byte file with another of 5000 bytes
        // comes out even.
        last_->givenBack += WholeBlocks(ReplacedBytes(path, entries_), blockSize);
        // Slices and extras keep separate maxima because the FAT refusal words them differently,
        // and an extra is named by its path.
        if (!extra && size > last_->largestFile) last_->largestFile = size;
        if (extra && size > last_->largestExtra) {
            last_->largestExtra = size;
            last_->largestExtraPath = path;
        }
    }
    const std::map<std::uint64_t, FileSystemNeed>& Needs() const { return needs_; }

  private:
    FileSystemNeed* Lookup(const std::string& folder) {
        FileSystemInfo info = probe_(folder);
        if (!info.known) return nullptr;
        // Keyed by device: a second folder on a known file system finds the existing entry, which
        // keeps the figures and folder name of the first.
        auto [it, added] = needs_.try_emplace(info.device);
        if (added) {
            it->second.info = info;
            it->second.folder = folder;
        }
        return &it->second;
    }

    // Held by reference, so the probe must outlive this object.
    const FileSystemProbe& probe_;
    FolderEntries entries_;
    std::map<std::uint64_t, FileSystemNeed> needs_;
    std::string lastFolder_;
    // Points into needs_ and stays valid as entries are added, because a std::map does not move
    // its elements.
    FileSystemNeed* last_ = nullptr;
};

void RefuseFatLimit(const FileSystemNeed& need) {
    if (need.info.type != kMsdosSuperMagic) return;
    // A file of exactly 4294967295 bytes passes; one byte more is refused.
    if (need.largestExtra > kFatLargestFile)
        RaiseComposed(
            "The target folder " + need.folder + " is on a FAT file system, which can't hold \"" +
            ExtractFileName(need.largestExtraPath) + "\" of " + GroupedNumber(need.largestExtra) +
            " bytes. The largest file it can hold is " + GroupedNumber(kFatLargestFile) +
            " bytes.");
    if (need.largestFile <= kFatLargestFile) return;
    RaiseComposed("The target folder " + need.folder +
                  " is on a FAT file system, which can't hold a slice of " +
                  GroupedNumber(need.largestFile) + " bytes. The largest slice it can hold is " +
                  GroupedNumber(kFatLargestFile) + " bytes.");
}

void AskWhenShort(const FileSystemNeed& need, Host& host) {
    // The subtraction is unsigned, so a job that returns more than it takes, say 8192 needed and
    // 12288 given back, must be set to 0 instead of wrapping to a huge number.
    std::uint64_t net = need.needed > need.givenBack ? need.needed - need.givenBack : 0;
    if (net <= need.info.freeBytes) return;
    int answer = host.MessageBox("Slicing needs " + GroupedNumber(static_cast<std::int64_t>(net)) +
                                     " bytes of free space in " + need.folder + ", but only " +
                                     GroupedNumber(static_cast<std::int64_t>(need.info.freeBytes)) +
                                     " bytes are free there. Go on anyway?",
                                 "Warning", MsgButtons::YesNo, MsgIcon::Warning);
    if (answer != mrYes) RaiseJobError(idUserCanceled);
}

} // namespace

FileSystemInfo ProbeFileSystem(const std::string& folder) {
    FileSystemInfo info;
    std::optional<VolumeInfo> volume = ProbeVolume(folder);
    // The default info has known false, which makes the caller leave this folder out of the
    // checks.
    if (!volume) return info;
    info.known = true;
    info.device = volume->device;
    info.blockSize = volume->blockSize;
    info.freeBytes = volume->freeBytes;
    info.type = volume->type;
    return info;
}

bool CheckTargetSpace(const SliceJob& job, Host& host, const FileSystemProbe& probe) {
    return CheckTargetSpace(job, host, WriteOptions{}, probe);
}

bool CheckTargetSpace(const SliceJob& job, Host& host, const WriteOptions& options,
                      const FileSystemProbe& probe) {
    NeedsByFileSystem needs(probe);
    for (const SliceTarget* t = job.targets; t; t = t->next)
        needs.Add(t->fileName, t->size);
    // A single slice gets no script, so the script counts only from two targets on.
    if (job.targets && job.targets->next)
        needs.Add(job.batchPath, static_cast<std::int64_t>(BatchFileBytes(job)));
    for (const ExtraFile& extra : SliceExtras::Planned(job, options))
        needs.Add(extra.path, extra.size, true);
    // Refused outright before anything is asked: no answer would let such a slice be written.
    for (const auto& entry : needs.Needs())
        RefuseFatLimit(entry.second);
    // One question for each file system that is short; the first answer other than Yes ends the
    // job.
    for (const auto& entry : needs.Needs())
        AskWhenShort(entry.second, host);
    return true;
}

} // namespace parvex
