#include "SliceRecovery.h"

#include "Host.h"
#include "Par2Reader.h"
#include "SliceName.h"
#include "SliceSet.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>

namespace parvex {

namespace {

bool AllDigits(const std::string& text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "A+B" of a volume's name.
bool IsVolumeRange(const std::string& text) {
    auto plus = text.find('+');
    return plus != std::string::npos && AllDigits(text.substr(0, plus)) &&
           AllDigits(text.substr(plus + 1));
}

void Warn(Host& host, const std::string& text) {
    host.MessageBox(text, "Warning", MsgButtons::Ok, MsgIcon::Warning);
}

// The highest number of a slice NAME.NNN the set lists. A set may leave slices out (par2
// skips empty files, and any user may name only some): what it leaves out is no less a part
// of the set, and a gap is still missing unless the folder holds it.
std::int64_t ListedSlices(const Par2ReadSet& recovery, const std::string& base) {
    const std::string prefix = ExtractFileName(base) + ".";
    std::int64_t highest = 0;
    for (const Par2FileEntry& file : recovery.files) {
        if (!file.name.starts_with(prefix)) continue;
        const std::string number = file.name.substr(prefix.size());
        if (!AllDigits(number)) continue;
        const std::int64_t n = std::stoll(number);
        if (n > 0 && ExtractFileName(NumberedSliceName(base, n)) == file.name)
            highest = std::max(highest, n);
    }
    return highest;
}

// Two descriptions under one name cannot both be the file there: whichever the rebuild took,
// it could replace a good slice with the other's bytes.
std::string TwiceNamed(const Par2ReadSet& recovery) {
    std::set<std::string> names;
    for (const Par2FileEntry& file : recovery.files)
        if (!names.insert(file.name).second) return file.name;
    return {};
}

// Lengths near 2^63 each fit, but their sum, the joined file's size, must too.
bool SizesAddUp(const Par2ReadSet& recovery) {
    std::int64_t total = 0;
    for (const Par2FileEntry& file : recovery.files)
        if (file.length > static_cast<std::uint64_t>(INT64_MAX) ||
            __builtin_add_overflow(total, static_cast<std::int64_t>(file.length), &total))
            return false;
    return true;
}

} // namespace

std::string Par2SetName(const std::string& fileName) {
    const std::string suffix = ".par2";
    if (fileName.size() <= suffix.size() || !fileName.ends_with(suffix)) return {};
    std::string stem = fileName.substr(0, fileName.size() - suffix.size());
    auto dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0 && stem.compare(dot + 1, 3, "vol") == 0 &&
        IsVolumeRange(stem.substr(dot + 4)))
        return stem.substr(0, dot);
    return stem;
}

namespace {

// The highest slice the versions list, or 0 with a warning when they are not to be used.
std::int64_t JudgeVersions(const std::vector<Par2ReadSet>& versions, const SliceSet& set,
                           std::int64_t known, std::vector<std::string>& warnings) {
    std::int64_t listed = 0;
    for (const Par2ReadSet& version : versions) {
        std::string twice = TwiceNamed(version);
        if (!twice.empty()) {
            warnings.push_back("The recovery files describe two files named \"" + twice +
                               "\"; they are not used.");
            return 0;
        }
        std::int64_t highest = ListedSlices(version, set.base);
        if (highest == 0 || (known != 0 && highest > known) || !SizesAddUp(version)) {
            warnings.push_back(
                "The recovery files do not describe the slices of this set; they are not used.");
            return 0;
        }
        listed = std::max(listed, highest);
    }
    return listed;
}

void Adopt(SliceSet& set, const std::vector<std::string>& par2Files,
           std::vector<Par2ReadSet> versions) {
    set.recoveryFiles = par2Files;
    set.recoveryVersions.clear();
    for (Par2ReadSet& version : versions)
        set.recoveryVersions.push_back(std::make_shared<const Par2ReadSet>(std::move(version)));
    set.recovery = set.recoveryVersions.front();
    if (set.recoveryVersions.size() == 1) set.recoveryVersions.clear();
}

bool IsIndex(const std::string& path) {
    const std::string name = ExtractFileName(path);
    return Par2SetName(name) + ".par2" == name;
}

// Every block of every file has its hash: the copy's check needs nothing more.
bool EveryBlockHashed(const Par2ReadSet& set) {
    return std::all_of(set.files.begin(), set.files.end(), [&](const Par2FileEntry& file) {
        return file.blockMd5.size() == set.BlockCount(file);
    });
}

} // namespace

std::int64_t AdoptSliceRecovery(SliceSet& set, const std::vector<std::string>& par2Files,
                                std::int64_t known, Host& host) {
    Par2Reader reader;
    // The volumes' recovery packets are hashed whole as they are read: the window keeps
    // repainting meanwhile.
    reader.SetTurn([&host] { host.ProcessMessages(); });
    for (const std::string& path : par2Files)
        reader.AddFile(path);
    host.ProcessMessages();
    std::vector<Par2ReadSet> versions = reader.FinishVersions();
    std::vector<std::string> warnings = reader.Warnings();
    const std::int64_t listed =
        versions.empty() ? 0 : JudgeVersions(versions, set, known, warnings);
    for (const std::string& warning : warnings)
        Warn(host, warning);
    if (listed == 0) return 0;
    Adopt(set, par2Files, std::move(versions));
    set.volumesUnread = false;
    return listed;
}

std::int64_t AdoptIndexAlone(SliceSet& set, const std::vector<std::string>& par2Files,
                             std::int64_t known, Host& host) {
    if (par2Files.size() < 2 || !IsIndex(par2Files.front())) return 0;
    Par2Reader reader;
    // An index of real packets is small; a file of that name may be anything.
    reader.SetTurn([&host] { host.ProcessMessages(); });
    reader.AddFile(par2Files.front());
    host.ProcessMessages();
    std::vector<Par2ReadSet> versions = reader.FinishVersions();
    std::vector<std::string> warnings = reader.Warnings();
    if (versions.size() != 1 || !warnings.empty() || !EveryBlockHashed(versions.front())) return 0;
    const std::int64_t listed = JudgeVersions(versions, set, known, warnings);
    if (listed == 0) return 0;
    Adopt(set, par2Files, std::move(versions));
    set.volumesUnread = true;
    set.knownSlices = known;
    return listed;
}

bool ReadUnreadVolumes(SliceSet& set, Host& host) {
    if (!set.volumesUnread) return true;
    set.volumesUnread = false;
    const std::shared_ptr<const Par2ReadSet> index = set.recovery;
    SliceSet read;
    read.base = set.base;
    const std::int64_t listed = AdoptSliceRecovery(read, set.recoveryFiles, set.knownSlices, host);
    if (listed == 0) return false;
    // The slices were found by what the index alone gave. Read first, the index's set and
    // its version come first again unless the volumes take them back: a version of their
    // own that may not be used, or that lists other slices, leaves nothing to rebuild from.
    const Par2ReadSet& first = *read.recovery;
    if (listed != ListedSlices(*index, set.base) || first.setId != index->setId ||
        first.blockSize != index->blockSize || first.files != index->files)
        return false;
    set.recovery = read.recovery;
    set.recoveryVersions = std::move(read.recoveryVersions);
    return true;
}

bool ListsSlice(const Par2ReadSet& recovery, const std::string& name) {
    return std::any_of(recovery.files.begin(), recovery.files.end(),
                       [&](const Par2FileEntry& file) { return file.name == name; });
}

std::int64_t RecoveredSliceSize(const Par2ReadSet& recovery, const std::string& name) {
    for (const Par2FileEntry& file : recovery.files)
        if (file.name == name) return static_cast<std::int64_t>(file.length);
    return 0;
}

} // namespace parvex
