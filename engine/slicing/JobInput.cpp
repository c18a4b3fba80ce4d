#include "JobInput.h"

#include "Host.h"
#include "PathInfo.h"
#include "PathStyle.h"
#include "StringTable.h"
#include "SysUtils.h"

#include <cerrno>

namespace parvex {

namespace {

// PathInfo describes at most this many bytes; a longer path would be looked up cut,
// which names another file, so it is refused instead.
void RefuseOverlongPath(const std::string& path) {
    if (path.size() > PathInfo::kMaxPath)
        RaiseComposed("The path is too long (more than " + std::to_string(PathInfo::kMaxPath) +
                      " characters):\n" + path.substr(0, 60) + "...");
}

template <typename Convert>
auto ConvertOr(const std::string& text, std::int32_t id, Convert convert) {
    try {
        return convert(text);
    } catch (const EConvertError&) {
        RaiseJobError(id);
    }
}

void ReadNumbers(SliceJob& job, const JobInputTexts& texts) {
    auto toInt64 = [](const std::string& t) { return StrToInt64(t); };
    switch (job.mode) {
    case jmSingle:
        // 64-bit offsets: a byte range beyond 2 GiB in a large file is valid input.
        job.firstByte = ConvertOr(texts.startOffset, idBadStartOffset, toInt64);
        job.lastByte = ConvertOr(texts.endOffset, idBadEndOffset, toInt64);
        job.sliceSize = RangeSize(job.firstByte, job.lastByte);
        break;
    case jmMaxSize:
        job.sliceSize = ConvertOr(texts.maxSize, idBadMaxSize, toInt64);
        break;
    case jmCount:
        job.sliceCount =
            ConvertOr(texts.count, idBadCount, [](const std::string& t) { return StrToInt(t); });
        break;
    default:
        break;
    }
}

// A folder where a file belongs would be read as an empty or odd-sized source, or written
// beside as hidden files named only by their extensions (".001", ".bat").
void RefuseFolderSource(const PathInfo& source, const std::string& path) {
    if (source.isFolder) RaiseComposed("The file selected for slicing is a folder:\n" + path);
}

void RefuseFolderSliceName(const std::string& sliceName) {
    if (IsPathSeparator(sliceName.back()) || DirectoryExists(sliceName))
        RaiseComposed("The file name for slice(s) is a folder:\n" + sliceName);
}

void EnsureTargetFolder(const std::string& sliceName, Host& host) {
    std::string folder = ExtractFilePath(sliceName);
    if (DirectoryExists(folder)) return;
    jobError.message = CutUtf8(LoadStr(idAskCreateFolder), 255);
    if (host.MessageBox(jobError.message, "Warning", MsgButtons::YesNo, MsgIcon::Question) != mrYes)
        RaiseJobError(idNoTargetFolder);
    bool created = false;
    int code = 0;
    try {
        created = ForceDirectories(folder);
        code = created ? 0 : LastSystemError();
        // mkdir's EEXIST here means a file stands where a folder belongs.
        if (code == EEXIST) code = ENOTDIR;
    } catch (const EInOutError&) {
        created = false;
    }
    if (!created && code != 0)
        RaiseJobError(idCreateFolderFailed, folder + ": " + SysErrorMessage(code));
    if (!created) RaiseJobError(idCreateFolderFailed);
}

} // namespace

void ReadJobInput(SliceJob& job, const JobInputTexts& texts, MessageTarget* notifyWindow,
                  Host& host) {
    job.mode = texts.mode;
    job.notifyWindow = notifyWindow;
    if (texts.source.empty()) RaiseJobError(idNoSource);
    RefuseOverlongPath(texts.source);
    job.sourcePath = texts.source;
    PathInfo source(job.sourcePath);
    job.sourceName = source.nameExt;
    if (!source.exists) RaiseJobError(idSourceNotFound);
    RefuseFolderSource(source, job.sourcePath);
    job.sourceSize = source.RefreshSize();
    ReadNumbers(job, texts);
    if (texts.sliceName.empty()) RaiseJobError(idNoSliceName);
    RefuseOverlongPath(texts.sliceName);
    RefuseFolderSliceName(texts.sliceName);
    // Before the target folder is made: Windows would make a folder "a." as "a".
    RefuseWindowsNames(texts.sliceName);
    EnsureTargetFolder(texts.sliceName, host);
    job.sliceName = texts.sliceName;
    PathInfo slice(job.sliceName);
    slice.ChangeExtension(".bat");
    job.batchPath = slice.fullPath;
    FreeTargets(job.targets);
    job.batchCreated = false;
}

} // namespace parvex
