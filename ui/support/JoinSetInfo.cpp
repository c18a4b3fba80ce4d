#include "JoinSetInfo.h"

#include "FileInfo.h"
#include "GroupDigits.h"
#include "Host.h"
#include "JobErrors.h"
#include "JoinReport.h"
#include "SliceSet.h"
#include "SysUtils.h"

#include <exception>

namespace parvex {

namespace {

// Looking a set up while the user picks it must neither ask nor warn: the run does that.
class QuietHost : public Host {
  public:
    explicit QuietHost(Host* pump) : pump_(pump) {}
    int MessageBox(const std::string&, const std::string&, MsgButtons, MsgIcon) override {
        return mrNo;
    }
    void SetEditText(const std::string&, const std::string&) override {}
    void ProcessMessages() override {
        if (pump_) pump_->ProcessMessages();
    }

  private:
    Host* pump_;
};

bool IsRegularFile(const std::string& path) {
    FileInfo info;
    return !path.empty() && TargetInfo(path, info) == 0 && info.IsRegular();
}

} // namespace

std::string SetSummaryText(const SliceSet& set) {
    std::int64_t total = 0;
    for (const JoinSlice& slice : set.slices)
        total += slice.size;
    const std::string checksums = set.checksumPath.empty()
                                      ? "no checksum file"
                                      : "checked with " + ExtractFileName(set.checksumPath);
    std::string summary = std::to_string(set.slices.size()) + " slice" +
                          (set.slices.size() == 1 ? "" : "s") + ", " + GroupedNumber(total, 64) +
                          " bytes, " + checksums;
    const std::string losses = SetLossesText(set);
    if (!losses.empty()) summary += "\n" + losses;
    return summary;
}

SetLookup LookUpSetInfo(const std::string& setFile, Host* pump) {
    SetLookup lookup;
    if (!IsRegularFile(setFile)) return lookup;
    SliceSet set;
    QuietHost quiet(pump);
    lookup.failed = true;
    try {
        // A run looks the set up as well: the volumes are read only where a slice is lost,
        // which the summary tells, or by the run should it come to a rebuild.
        FindSliceSet(setFile, set, quiet, VolumeReading::WhenNeeded);
    } catch (const t_Error& error) {
        const std::string text = JobErrorText(error);
        lookup.info = text.substr(0, text.find('\n'));
        return lookup;
    } catch (const std::exception&) {
        return lookup;
    }
    lookup.found = true;
    lookup.failed = false;
    lookup.info = SetSummaryText(set);
    if (!set.outputName.empty())
        lookup.suggestedOutput =
            InFolder(DropTrailingSeparator(ExtractFilePath(set.base)), set.outputName);
    return lookup;
}

std::string JoinOutputPath(const std::string& given, const std::string& setFolder) {
    if (given.empty() || PathRootLength(given) > 0) return given;
    return InFolder(setFolder, given);
}

} // namespace parvex
