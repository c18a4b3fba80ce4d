#include "TargetChecks.h"

#include "BatchNames.h"
#include "FileLookup.h"
#include "FileStream.h"
#include "FolderCase.h"
#include "FolderEntries.h"
#include "FolderList.h"
#include "PathStyle.h"
#include "SliceRecovery.h"
#include "SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <map>

namespace parvex {

namespace {

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

std::string SystemDetail(const std::string& path, int code) {
    return path + ": " + SysErrorMessage(code);
}

[[noreturn]] void RaiseLink(std::int32_t id, const std::string& path) {
    RaiseJobError(id, Quoted(path) + " is a symbolic link; links are not written through.");
}

[[noreturn]] void RaiseChanged(std::int32_t id, const std::string& path) {
    RaiseJobError(id, Quoted(path) + " changed after it was checked.");
}

ExpectedFile ExpectedOf(const std::optional<FileInfo>& info) {
    return info ? ExpectedFile::Existing(info->id) : ExpectedFile::Absent();
}

// What stands at a name now: asked of the file system, or answered from one listing of the
// folder where the folder matches names byte for byte, as a listing does.
class NameFinder {
  public:
    explicit NameFinder(FolderCase& cases) : cases_(cases) {}

    std::optional<FileInfo> Find(const std::string& path) {
        if (cases_.Match(LookupFolder(path)) == NameMatch::Exact && !entries_.MayExist(path))
            return std::nullopt;
        FileInfo info;
        if (Lookup().Lstat(path, info) != 0) return std::nullopt;
        return info;
    }

  private:
    FolderCase& cases_;
    FolderEntries entries_;
};

std::string RealPathOr(const std::string& folder) {
    std::string real = RealPath(folder);
    return real.empty() ? folder : real;
}

// The rules every planned name must pass before the first file is written.
class TargetGuard {
  public:
    TargetGuard(const SliceJob& job, const FileInfo& source)
        : finder_(cases_), seen_{source.id}, sourceFolder_(LookupFolder(job.sourcePath)),
          sourceName_(ExtractFileName(job.sourcePath)), foldedSource_(FoldCase(sourceName_)) {}

    ExpectedFile Check(const std::string& path, const std::optional<ExpectedFile>& recorded,
                       std::int32_t id) {
        RefuseWindowsNames(ExtractFileName(path));
        CheckNameFits(path, id);
        CheckNotSourceByName(path, id);
        // Absent at the check: the exclusive create refuses anything that came since.
        if (recorded && !recorded->exists) return *recorded;
        std::optional<FileInfo> st = finder_.Find(path);
        // Gone since the check: the name is created anew, which harms nothing.
        if (!st) return ExpectedFile::Absent();
        return CheckExisting(path, *st, recorded, id);
    }

  private:
    void CheckNameFits(const std::string& path, std::int32_t id) {
        std::string folder = LookupFolder(path);
        auto known = nameMax_.find(folder);
        if (known == nameMax_.end())
            known = nameMax_.emplace(folder, Lookup().NameMax(folder)).first;
        if (known->second > 0 && ExtractFileName(path).size() > std::size_t(known->second))
            RaiseJobError(id, SystemDetail(path, ENAMETOOLONG));
    }

    // FAT may report another inode number for each spelling of a name, so where the folder
    // ignores case the source is also recognised by its name.
    void CheckNotSourceByName(const std::string& path, std::int32_t id) {
        std::string name = ExtractFileName(path);
        if (name != sourceName_ && FoldCase(name) != foldedSource_) return;
        std::string folder = LookupFolder(path);
        if (!SameFolder(folder)) return;
        if (name == sourceName_ || cases_.IgnoresCase(folder, sourceName_)) RaiseJobError(id);
    }

    bool SameFolder(const std::string& folder) {
        if (folder == sourceFolder_) return true;
        FileInfo a, b;
        if (TargetInfo(folder, a) == 0 && TargetInfo(sourceFolder_, b) == 0 && a.id == b.id)
            return true;
        return cases_.Match(folder) != NameMatch::Exact &&
               FoldCase(RealPathOr(folder)) == FoldCase(RealPathOr(sourceFolder_));
    }

    ExpectedFile CheckExisting(const std::string& path, const FileInfo& st,
                               const std::optional<ExpectedFile>& recorded, std::int32_t id) {
        if (st.IsLink()) RaiseLink(id, path);
        if (!st.IsRegular()) RaiseJobError(id);
        FileId found = st.id;
        if (recorded && recorded->exists && recorded->id != found) RaiseChanged(id, path);
        // A name that leads to the source or to another target would make one file's data
        // overwrite another's.
        if (!seen_.insert(found).second) RaiseJobError(id);
        if (int code = Lookup().WriteAccess(path)) RaiseJobError(id, SystemDetail(path, code));
        return ExpectedFile::Existing(found);
    }

    FolderCase cases_;
    NameFinder finder_;
    FileIdSet seen_;
    std::string sourceFolder_;
    std::string sourceName_;
    std::string foldedSource_;
    std::map<std::string, long> nameMax_;
};

} // namespace

bool RecordTargets(SliceJob& job) {
    FolderCase cases;
    NameFinder finder(cases);
    bool anyExists = false;
    for (SliceTarget* t = job.targets; t; t = t->next) {
        std::optional<FileInfo> st = finder.Find(t->fileName);
        t->found = ExpectedOf(st);
        anyExists = anyExists || st;
    }
    // The batch file is replaced too when the job writes one, so it is asked about as well.
    if (job.targets && job.targets->next) {
        std::optional<FileInfo> st = finder.Find(job.batchPath);
        job.batchFound = ExpectedOf(st);
        anyExists = anyExists || st;
    }
    return anyExists;
}

bool RecordStaleSetFiles(SliceJob& job, const std::vector<std::string>& written) {
    job.staleSetFiles.clear();
    // One slice keeps the name as entered and has no set files.
    if (!job.targets || !job.targets->next || job.batchPath.size() < 4) return false;
    const std::string base = job.batchPath.substr(0, job.batchPath.size() - 4);
    const std::string name = ExtractFileName(base);
    std::vector<std::string> names;
    for (const char* extension : {".bat", ".sh", ".sha256", ".par2"})
        names.push_back(name + extension);
    const std::string folder = ExtractFilePath(base);
    std::vector<std::string> entries;
    if (ListFolder(folder.empty() ? "." : folder, entries) == 0)
        for (const std::string& found : entries)
            if (found != name + ".par2" && Par2SetName(found) == name) names.push_back(found);
    for (const std::string& file : names) {
        std::string path = folder + file;
        FileInfo info;
        if (std::find(written.begin(), written.end(), path) != written.end() ||
            EntryInfo(path, info) != 0)
            continue;
        job.staleSetFiles.emplace_back(path, ExpectedFile::Existing(info.id));
    }
    return !job.staleSetFiles.empty();
}

void RemoveStaleSetFiles(SliceJob& job) {
    for (const auto& [path, found] : job.staleSetFiles) {
        FileInfo info;
        if (EntryInfo(path, info) != 0) continue;
        if (info.id != found.id) RaiseChanged(idCreateBatchFailed, path);
        if (!DeleteFile(path) && LastSystemError() != ENOENT)
            RaiseJobError(idCreateBatchFailed, SystemDetail(path, LastSystemError()));
    }
    job.staleSetFiles.clear();
}

void CheckTargetsBeforeWriting(SliceJob& job, const FileInfo& source) {
    const bool hasBatch = job.targets->next != nullptr;
    if (hasBatch) CheckBatchPathWhole(job);
    TargetGuard guard(job, source);
    for (SliceTarget* t = job.targets; t; t = t->next)
        t->found = guard.Check(t->fileName, t->found, idCreateSliceFailed);
    if (hasBatch) job.batchFound = guard.Check(job.batchPath, job.batchFound, idCreateBatchFailed);
    if (hasBatch) CheckBatchNames(job);
}

void CheckTargetFolderWritable(const SliceJob& job) {
    std::string folder = ExtractFilePath(job.sliceName);
    if (folder.empty()) return;
    folder = DropTrailingSeparator(folder);
    // A folder that is missing or no folder is the later checks' to name.
    int code = FolderWriteAccess(folder);
    if (code == EACCES || code == EROFS || code == EPERM)
        RaiseJobError(idCreateSliceFailed, SystemDetail(folder, code));
}

void RaiseFileFailure(std::int32_t id, const FileError& error) {
    switch (error.reason) {
    case FileError::Reason::System:
        RaiseJobError(id, SystemDetail(error.path, error.code));
    case FileError::Reason::Link:
        RaiseLink(id, error.path);
    case FileError::Reason::Changed:
        RaiseChanged(id, error.path);
    default:
        RaiseJobError(id);
    }
}

} // namespace parvex
