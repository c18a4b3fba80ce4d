#include "JoinJob.h"

#include "Host.h"
#include "JobErrors.h"
#include "JoinRepair.h"
#include "SliceJob.h"
#include "SysUtils.h"

#include <cerrno>

namespace parvex {

namespace {

std::string AskOutputName(Host& host) {
    std::string answer;
    if (!host.AskFileName("No file of the slice set names the joined file. Name it:", "Join",
                          answer) ||
        answer.empty())
        RaiseComposed("No name is known for the joined file.");
    return answer;
}

// The path given; a folder given, or else the slices' folder, with the name the set gives
// or the user's answer. An answer with a folder in it is a path of its own.
std::string OutputPath(const JoinJob& job, Host& host) {
    const std::string& given = job.outputPath;
    bool givenFolder = !given.empty() && DirectoryExists(given);
    if (!given.empty() && !givenFolder) return given;
    std::string folder = givenFolder ? given : ExtractFilePath(job.set.base);
    std::string name = job.set.outputName;
    if (name.empty()) {
        if (job.verifyOnly) return {};
        name = AskOutputName(host);
        if (!ExtractFilePath(name).empty()) return name;
        if (!IsPlainFileName(name)) RaiseComposed("\"" + name + "\" is not a file name.");
    }
    return InFolder(folder, name);
}

void CheckFreeName(const std::string& path) {
    std::string folder = ExtractFilePath(path);
    if (!folder.empty() && !DirectoryExists(folder))
        RaiseComposed("The folder \"" + folder + "\" does not exist.");
}

// Links included: the name itself and what it leads to must both lie outside the set, so
// that neither the rename nor anything read through a link can touch a slice.
void CheckExistingOutput(JoinJob& job, const FileInfo& link, Host& host) {
    const std::string& path = job.outputPath;
    FileInfo target;
    bool leads = TargetInfo(path, target) == 0;
    if (job.set.files.count(link.id) || (leads && job.set.files.count(target.id)))
        RaiseComposed("The joined file \"" + path + "\" is one of the files of the slice set.");
    if ((leads && !target.IsRegular()) || (!leads && !link.IsLink()))
        RaiseComposed("The file \"" + path + "\" is not a regular file.");
    int answer = host.MessageBox("The file \"" + path + "\" already exists. Overwrite?", "Warning",
                                 MsgButtons::YesNo, MsgIcon::Warning);
    if (answer != mrYes) {
        job.overwriteDeclined = true;
        RaiseComposed("Joining canceled by user.");
    }
    job.replacing = link.id;
}

// A slice that is not there has no identity to compare: its name in the set's folder is
// still the set's, and a rebuild would want it.
void CheckNotASliceName(const JoinJob& job) {
    FileInfo outFolder, setFolder;
    std::string out = ExtractFilePath(job.outputPath), in = ExtractFilePath(job.set.base);
    if (TargetInfo(out.empty() ? "." : out, outFolder) != 0 ||
        TargetInfo(in.empty() ? "." : in, setFolder) != 0 || outFolder.id != setFolder.id)
        return;
    for (const JoinSlice& slice : job.set.slices)
        if (ExtractFileName(slice.fileName) == ExtractFileName(job.outputPath))
            RaiseComposed("The joined file \"" + job.outputPath +
                          "\" is one of the files of the slice set.");
}

void CheckOutput(JoinJob& job, Host& host) {
    // Before the look-up too: Windows finds a device under its name in every folder.
    RefuseWindowsNames(ExtractFileName(job.outputPath));
    FileInfo link;
    int code = EntryInfo(job.outputPath, link);
    if (code == 0) return CheckExistingOutput(job, link, host);
    if (code != ENOENT) RaiseSystemError("Unable to open", job.outputPath, code);
    CheckFreeName(job.outputPath);
    CheckNotASliceName(job);
}

// A verify run checks the joined file as well when it is there and its digest is known.
void PrepareJoinedCheck(JoinJob& job) {
    job.joined = JoinSlice{};
    FileInfo info;
    if (!job.set.hasWholeDigest || job.outputPath.empty() ||
        TargetInfo(job.outputPath, info) != 0 || !info.IsRegular())
        return;
    job.joined.fileName = job.outputPath;
    job.joined.size = info.size;
    job.joined.hasDigest = true;
    job.joined.expected = job.set.wholeDigest;
}

} // namespace

void PrepareJoin(JoinJob& job, Host& host) {
    // A verify run promises a rebuild only when the recovery blocks check, and a repair may
    // need them: both read every recovery file now. A join reads the volumes only should it
    // come to a rebuild.
    FindSliceSet(job.setFile, job.set, host,
                 job.verifyOnly || job.repair ? VolumeReading::Now : VolumeReading::WhenNeeded);
    job.outputPath = OutputPath(job, host);
    job.replacing.reset();
    job.overwriteDeclined = false;
    if (job.verifyOnly)
        PrepareJoinedCheck(job);
    else
        CheckOutput(job, host);
}

std::int64_t JoinTotalBytes(const JoinJob& job) {
    std::int64_t checked = RecoveryCheckBytes(job);
    // Without a checksum file a verify run reads nothing more.
    if (job.verifyOnly && job.set.checksumPath.empty()) return checked;
    std::int64_t total = checked + (job.verifyOnly ? job.joined.size : 0);
    for (const JoinSlice& slice : job.set.slices)
        total += slice.size;
    return total;
}

} // namespace parvex
