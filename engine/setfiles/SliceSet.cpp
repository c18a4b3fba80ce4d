#include "SliceSet.h"

#include "ChecksumList.h"
#include "FileLookup.h"
#include "FolderCase.h"
#include "FolderList.h"
#include "Host.h"
#include "JobErrors.h"
#include "Par2ReadSet.h"
#include "PathStyle.h"
#include "SetScripts.h"
#include "SliceJob.h"
#include "SliceName.h"
#include "SliceRecovery.h"
#include "SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

namespace parvex {

namespace {

// Far above what a set of 10,001 slices needs, low enough that a wrong file is not read whole.
constexpr std::int64_t kMaxSetFileSize = 16 * 1048576;
constexpr std::size_t kMaxNumberDigits = 9;

[[noreturn]] void RaiseNotInSet(const std::string& path) {
    RaiseComposed("The file \"" + path +
                  "\" is not part of a slice set: choose a slice (NAME.001), NAME.bat, NAME.sh "
                  "or NAME.sha256.");
}

// The number of a slice extension as the planners write it ("%03d"); 0 for anything else.
std::int64_t SliceNumber(const std::string& extension) {
    if (extension.size() < 3 || extension.size() > kMaxNumberDigits) return 0;
    std::int64_t n = 0;
    auto [ptr, ec] = std::from_chars(extension.data(), extension.data() + extension.size(), n);
    if (ec != std::errc{} || ptr != extension.data() + extension.size() || n < 1) return 0;
    return NumberedSliceName("", n) == "." + extension ? n : 0;
}

std::string SetBase(const std::string& anyFile) {
    std::string name = ExtractFileName(anyFile);
    std::string recoveryName = Par2SetName(name);
    if (!recoveryName.empty()) return ExtractFilePath(anyFile) + recoveryName;
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) RaiseNotInSet(anyFile);
    std::string extension = name.substr(dot + 1);
    if (extension != "bat" && extension != "sh" && extension != "sha256" &&
        SliceNumber(extension) == 0)
        RaiseNotInSet(anyFile);
    return ExtractFilePath(anyFile) + name.substr(0, dot);
}

struct FolderListing {
    std::map<std::int64_t, std::string> numbered; // number -> path
    bool batch = false, shell = false, checksums = false;
    std::vector<std::string> recovery; // NAME.par2 first, then the volumes by name
};

// On a folder that ignores case (FAT, exFAT, SMB) f.001 and F.002 are slices of one set, as
// the folder itself takes them.
struct NameMatcher {
    std::string prefix;
    bool ignoreCase = false;

    // The rest of name after the prefix; none when name does not start with it.
    std::optional<std::string> Rest(const std::string& name) const {
        if (name.size() < prefix.size()) return std::nullopt;
        std::string head = name.substr(0, prefix.size());
        if (head != prefix && !(ignoreCase && FoldCase(head) == FoldCase(prefix)))
            return std::nullopt;
        std::string rest = name.substr(prefix.size());
        return ignoreCase ? FoldCase(rest) : rest;
    }
};

FolderListing ListSetFolder(const std::string& base, const std::string& anyFile) {
    std::string folder = ExtractFilePath(base);
    std::string shown = folder.empty() ? "." : folder;
    NameMatcher matcher{ExtractFileName(base) + ".",
                        FolderCase().IgnoresCase(LookupFolder(anyFile), ExtractFileName(anyFile))};
    std::vector<std::string> names;
    if (int code = ListFolder(shown, names))
        RaiseSystemError("Unable to read the folder", shown, code);
    FolderListing listing;
    for (const std::string& name : names) {
        const char* entryName = name.c_str();
        std::optional<std::string> extension = matcher.Rest(entryName);
        if (!extension) continue;
        listing.batch |= extension == "bat";
        listing.shell |= extension == "sh";
        listing.checksums |= extension == "sha256";
        if (std::int64_t n = SliceNumber(*extension)) listing.numbered[n] = folder + entryName;
        if (matcher.Rest(Par2SetName(entryName) + ".") == "")
            listing.recovery.push_back(folder + entryName);
    }
    // The index first: it holds no recovery data and is the smallest to read.
    auto isIndex = [](const std::string& path) {
        std::string name = ExtractFileName(path);
        return Par2SetName(name) + ".par2" == name;
    };
    std::sort(listing.recovery.begin(), listing.recovery.end(),
              [&](auto& x, auto& y) { return isIndex(x) != isIndex(y) ? isIndex(x) : x < y; });
    return listing;
}

std::string ReadSetFile(const std::string& path) {
    try {
        FileStream stream = FileStream::OpenRead(path);
        if (stream.Info().size > kMaxSetFileSize)
            RaiseComposed("The file \"" + path + "\" is too large to be part of a slice set.");
        std::string text(static_cast<std::size_t>(stream.Info().size), '\0');
        text.resize(static_cast<std::size_t>(stream.Read(text.data(), stream.Info().size)));
        return text;
    } catch (const FileError& e) {
        RaiseJoinFileError(e);
    }
}

std::string SliceFileName(const std::string& base, std::int64_t number) {
    return ExtractFileName(NumberedSliceName(base, number));
}

[[noreturn]] void RaiseNotListed(const SliceSet& set) {
    RaiseComposed("The checksum file \"" + set.checksumPath +
                  "\" does not list the slices of this set.");
}

// The slices' lines come first, in slice order, and the joined file's line, where there is
// one, last.
std::vector<ChecksumLine> LoadChecksums(const SliceSet& set) {
    ChecksumList list = ParseChecksumList(ReadSetFile(set.checksumPath));
    if (list.badLine != 0)
        RaiseComposed("The checksum file \"" + set.checksumPath + "\" is damaged: line " +
                      std::to_string(list.badLine) + " is not a checksum line.");
    bool matches = !list.lines.empty();
    for (std::size_t i = 0; matches && i + 1 < list.lines.size(); ++i)
        matches = list.lines[i].name == SliceFileName(set.base, static_cast<std::int64_t>(i + 1));
    if (!matches) RaiseNotListed(set);
    return std::move(list.lines);
}

// The batch file's list counts only when it names this set's slices in their order.
std::int64_t BatchSliceCount(const SliceSet& set, const std::vector<std::string>& slices) {
    for (std::size_t i = 0; i < slices.size(); ++i)
        if (slices[i] != SliceFileName(set.base, static_cast<std::int64_t>(i + 1))) return 0;
    return static_cast<std::int64_t>(slices.size());
}

// "sha256sum NAME.0* > NAME.sha256" lists the slices alone; its last line is then the next
// slice, unless another set file names the joined file so or lists one slice fewer.
bool ListsJoinedFile(const SliceSet& set, const std::vector<ChecksumLine>& digests,
                     const BatchFileNames& batch) {
    const std::string& last = digests.back().name;
    if (last != SliceFileName(set.base, static_cast<std::int64_t>(digests.size()))) return true;
    if (last == set.outputName) return true;
    std::int64_t batchSlices = BatchSliceCount(set, batch.slices);
    return batchSlices != 0 && static_cast<std::size_t>(batchSlices) + 1 == digests.size();
}

void RefusePath(const std::string& name, const std::string& from) {
    if (!IsPlainFileName(name))
        RaiseComposed("The file \"" + from + "\" names the joined file \"" + name +
                      "\", which is not a plain file name.");
}

// The first set file that names the joined file names it; one that names another file is
// worth a warning, since one of the two is not this set's.
void OfferOutputName(SliceSet& set, const std::optional<std::string>& name, const std::string& from,
                     Host& host) {
    if (!name || name->empty()) return;
    if (set.outputName.empty()) {
        RefusePath(*name, from);
        set.outputName = *name;
        set.outputNameFrom = from;
        return;
    }
    if (*name == set.outputName) return;
    std::string text = "The files \"" + set.outputNameFrom + "\" and \"" + from +
                       "\" name different joined files: \"" + set.outputName + "\" and \"" + *name +
                       "\".";
    if (from == set.checksumPath)
        text += " The joined file is checked against the checksum of \"" + *name + "\".";
    host.MessageBox(text, "Warning", MsgButtons::Ok, MsgIcon::Warning);
}

void AddFileId(SliceSet& set, const std::string& path) {
    FileInfo info;
    if (!path.empty() && TargetInfo(path, info) == 0) set.files.insert(info.id);
}

[[noreturn]] void RaiseMissing(const std::string& path) {
    RaiseComposed("The slice \"" + path + "\" is missing.");
}

// known: the number of slices a set file lists, or 0 when none lists them; listed: the highest
// slice the recovery files list. Without a set file's count, the numbered slices on disk
// and the recovery files together give it: a slice the recovery files leave out is missing
// all the same.
std::int64_t SliceCount(const SliceSet& set, const FolderListing& listing, std::int64_t known,
                        std::int64_t listed, Host& host) {
    std::int64_t count = known;
    if (count == 0)
        count = std::max(listed, listing.numbered.empty() ? 0 : listing.numbered.rbegin()->first);
    for (std::int64_t n = 1; n <= count; ++n)
        if (!listing.numbered.count(n) &&
            !(set.recovery &&
              ListsSlice(*set.recovery, ExtractFileName(NumberedSliceName(set.base, n)))))
            RaiseMissing(NumberedSliceName(set.base, n));
    if (count == 0) RaiseMissing(NumberedSliceName(set.base, 1));
    auto beyond = listing.numbered.upper_bound(count);
    if (beyond != listing.numbered.end())
        host.MessageBox("The file \"" + beyond->second +
                            "\" is not listed in the set and is left out.",
                        "Warning", MsgButtons::Ok, MsgIcon::Warning);
    return count;
}

// A set that came from elsewhere never holds a link leading out of its folder; following
// one could copy a private file of this machine into the joined file.
void CheckLinkStaysInFolder(const SliceSet& set, const std::string& path) {
    FileInfo info;
    if (EntryInfo(path, info) != 0 || !info.IsLink()) return;
    std::string folder = ExtractFilePath(set.base);
    std::string setFolder = RealPath(folder.empty() ? "." : folder);
    std::string target = RealPath(path);
    if (target.empty()) return; // a dangling link: the open says what is missing
    if (setFolder.empty() || ExtractFilePath(target) != setFolder + "/")
        RaiseComposed("The slice \"" + path +
                      "\" is a symbolic link that leads out of the set's folder; it is refused.");
}

void AddSlices(SliceSet& set, std::int64_t count) {
    set.slices.resize(static_cast<std::size_t>(count));
    for (std::int64_t n = 1; n <= count; ++n) {
        JoinSlice& slice = set.slices[static_cast<std::size_t>(n - 1)];
        slice.fileName = NumberedSliceName(set.base, n);
        CheckLinkStaysInFolder(set, slice.fileName);
        FileInfo st;
        if (int code = TargetInfo(slice.fileName, st)) {
            if (code != ENOENT || !set.recovery)
                RaiseSystemError("Unable to open", slice.fileName, code);
            slice.missing = true;
            slice.size = RecoveredSliceSize(*set.recovery, ExtractFileName(slice.fileName));
            continue;
        }
        if (!st.IsRegular())
            RaiseComposed("The slice \"" + slice.fileName + "\" is not a regular file.");
        slice.size = st.size;
        set.files.insert(st.id);
    }
}

// Whether every slice is there, a regular file at the length the recovery set gives those it
// lists, as SliceCount and AddSlices will find them: then a join of the set rebuilds nothing
// unless the copy finds a slice damaged. By name, not slice by file, for thousands of slices.
bool EverySliceAsDescribed(const SliceSet& set, const FolderListing& listing, std::int64_t known,
                           std::int64_t listed) {
    std::map<std::string_view, std::uint64_t> lengths;
    for (const Par2FileEntry& file : set.recovery->files)
        lengths.emplace(file.name, file.length);
    std::int64_t count = known;
    if (count == 0)
        count = std::max(listed, listing.numbered.empty() ? 0 : listing.numbered.rbegin()->first);
    for (std::int64_t n = 1; n <= count; ++n) {
        if (!listing.numbered.count(n)) return false;
        const std::string path = NumberedSliceName(set.base, n);
        FileInfo st;
        if (TargetInfo(path, st) != 0 || !st.IsRegular()) return false;
        auto length = lengths.find(ExtractFileName(path));
        if (length != lengths.end() && static_cast<std::uint64_t>(st.size) != length->second)
            return false;
    }
    return true;
}

std::int64_t ReadRecoveryFiles(SliceSet& set, const FolderListing& listing, std::int64_t known,
                               VolumeReading reading, Host& host) {
    if (listing.recovery.empty()) return 0;
    if (reading == VolumeReading::WhenNeeded) {
        std::int64_t listed = AdoptIndexAlone(set, listing.recovery, known, host);
        if (listed != 0 && EverySliceAsDescribed(set, listing, known, listed)) return listed;
        set.recoveryFiles.clear();
        set.recovery.reset();
        set.recoveryVersions.clear();
        set.volumesUnread = false;
    }
    return AdoptSliceRecovery(set, listing.recovery, known, host);
}

void TakeChecksums(SliceSet& set, std::vector<ChecksumLine> digests, const BatchFileNames& batch,
                   Host& host) {
    if (ListsJoinedFile(set, digests, batch)) {
        OfferOutputName(set, digests.back().name, set.checksumPath, host);
        set.hasWholeDigest = true;
        set.wholeDigest = digests.back().digest;
        digests.pop_back();
    }
    if (digests.empty()) RaiseNotListed(set);
    set.slices.resize(digests.size());
    for (std::size_t i = 0; i < digests.size(); ++i) {
        set.slices[i].hasDigest = true;
        set.slices[i].expected = digests[i].digest;
    }
}

// Reads the set files that are there: the joined file's name, the digests, and how many
// slices they list (0 when none lists them).
std::int64_t ReadSetFiles(SliceSet& set, Host& host) {
    BatchFileNames batch;
    if (!set.batchPath.empty()) batch = ReadBatchFileNames(ReadSetFile(set.batchPath));
    OfferOutputName(set, batch.target, set.batchPath, host);
    if (!set.shellPath.empty())
        OfferOutputName(set, ReadShellTarget(ReadSetFile(set.shellPath)), set.shellPath, host);
    if (set.checksumPath.empty()) return BatchSliceCount(set, batch.slices);
    TakeChecksums(set, LoadChecksums(set), batch, host);
    return static_cast<std::int64_t>(set.slices.size());
}

} // namespace

FileMode SliceSetMode(const SliceSet& set) {
    FileMode mode = 0666;
    FileInfo info;
    for (const JoinSlice& slice : set.slices)
        if (TargetInfo(slice.fileName, info) == 0) mode &= info.mode;
    return mode;
}

bool IsPlainFileName(const std::string& name) {
    return IsBareFileName(name) && name.find('\0') == std::string::npos;
}

void FindSliceSet(const std::string& anyFile, SliceSet& set, Host& host, VolumeReading reading) {
    FileInfo info;
    if (int code = TargetInfo(anyFile, info)) RaiseSystemError("Unable to find", anyFile, code);
    set = SliceSet{};
    set.base = SetBase(anyFile);
    FolderListing listing = ListSetFolder(set.base, anyFile);
    if (listing.batch) set.batchPath = set.base + ".bat";
    if (listing.shell) set.shellPath = set.base + ".sh";
    if (listing.checksums) set.checksumPath = set.base + ".sha256";
    // Between the steps, each of which a set of thousands of slices makes take tens of
    // milliseconds, the host's pump gets a turn.
    std::int64_t known = ReadSetFiles(set, host);
    host.ProcessMessages();
    std::int64_t listed = ReadRecoveryFiles(set, listing, known, reading, host);
    host.ProcessMessages();
    AddSlices(set, SliceCount(set, listing, known, listed, host));
    host.ProcessMessages();
    for (const std::string* path : {&set.batchPath, &set.shellPath, &set.checksumPath})
        AddFileId(set, *path);
    for (const std::string& path : set.recoveryFiles)
        AddFileId(set, path);
}

} // namespace parvex
