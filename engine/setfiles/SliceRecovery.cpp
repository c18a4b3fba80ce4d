#include "SliceRecovery.h"

#include "Host.h"
#include "Par2Reader.h"
#include "SliceName.h"
#include "SliceSet.h"
#include "SysUtils.h"

#include <algorithm>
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

// How many of NAME.001, NAME.002, ... in a row the set lists.
std::int64_t ListedSlices(const Par2ReadSet& recovery, const std::string& base) {
    std::set<std::string> names;
    for (const Par2FileEntry& file : recovery.files)
        names.insert(file.name);
    std::int64_t count = 0;
    while (names.count(ExtractFileName(NumberedSliceName(base, count + 1))))
        ++count;
    return count;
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

std::int64_t AdoptSliceRecovery(SliceSet& set, const std::vector<std::string>& par2Files,
                                std::int64_t known, Host& host) {
    Par2Reader reader;
    for (const std::string& path : par2Files)
        reader.AddFile(path);
    std::optional<Par2ReadSet> recovery = reader.Finish();
    for (const std::string& warning : reader.Warnings())
        Warn(host, warning);
    if (!recovery) return known;
    std::int64_t listed = ListedSlices(*recovery, set.base);
    if (listed == 0 || (known != 0 && listed != known)) {
        Warn(host, "The recovery files do not describe the slices of this set; they are not used.");
        return known;
    }
    set.recoveryFiles = par2Files;
    set.recovery = std::make_shared<const Par2ReadSet>(std::move(*recovery));
    return listed;
}

std::int64_t RecoveredSliceSize(const Par2ReadSet& recovery, const std::string& name) {
    for (const Par2FileEntry& file : recovery.files)
        if (file.name == name) return static_cast<std::int64_t>(file.length);
    return 0;
}

} // namespace parvex
