#include "PathInfo.h"

#include "FileInfo.h"
#include "SysUtils.h"

#include <string_view>

namespace parvex {

namespace {

PathInfo::FindData DescribeEntry(const std::string& path, const FileInfo& st) {
    PathInfo::FindData data;
    bool folder = st.IsFolder();
    data.fileAttributes = folder ? PathInfo::kAttrDirectory : PathInfo::kAttrNormal;
    // A folder's own size means nothing to the user; the find record reports none.
    auto size = static_cast<std::uint64_t>(folder || st.size < 0 ? 0 : st.size);
    data.fileSizeHigh = static_cast<std::uint32_t>(size >> 32);
    data.fileSizeLow = static_cast<std::uint32_t>(size & 0xFFFFFFFFu);
    std::string own = path.size() == PathRootLength(path) ? path : ExtractFileName(path);
    data.fileName = CutUtf8(own, PathInfo::kMaxFileName);
    return data;
}

} // namespace

PathInfo::PathInfo() {
    Parse(nullptr);
}
PathInfo::PathInfo(const char* path) {
    Parse(path);
}

void PathInfo::Parse(const char* path) {
    // Taken before the reset: the caller may pass our own fullPath.
    std::string typed = path ? CutUtf8(path, kMaxPath) : std::string{};
    drive.clear();
    folder.clear();
    name.clear();
    extension.clear();
    nameExt.clear();
    fullPath.clear();
    driveFolder.clear();
    isFolder = false;
    exists = false;
    length = 0;
    driveType = 0;
    findData = {};
    if (!path) return;
    fullPath = std::move(typed);
    TestExistence();
    Split();
    driveType = kDriveNoRootDir;
    nameExt = name + extension;
    driveFolder = drive + folder;
    length = static_cast<std::int32_t>(fullPath.size());
}

void PathInfo::TestExistence() {
    exists = false;
    isFolder = false;
    findData = {};
    if (fullPath.empty()) return;
    fullPath = DropTrailingSeparator(fullPath);
    // stat follows symbolic links, so a link to a folder is a folder; wildcard characters
    // are plain characters of a name.
    FileInfo st;
    if (TargetInfo(fullPath, st) != 0) return;
    findData = DescribeEntry(fullPath, st);
    exists = true;
    isFolder = (findData.fileAttributes & kAttrDirectory) != 0;
    if (isFolder && !IsPathSeparator(fullPath.back()) && fullPath.back() != '.')
        fullPath += PreferredSeparator();
}

PathInfo::Parts PathInfo::SplitPath(const std::string& fullPath, PathStyle style) {
    std::string head = CutUtf8(fullPath, kMaxSplit);
    Parts parts;
    parts.drive = ExtractFileDrive(head, style);
    std::size_t finalStart = ExtractFilePath(head, style).size();
    parts.folder = head.substr(parts.drive.size(), finalStart - parts.drive.size());
    auto dot = ExtensionStart(head, style);
    parts.name = head.substr(finalStart, dot == std::string::npos ? dot : dot - finalStart);
    if (dot != std::string::npos) parts.extension = head.substr(dot);
    // The root folder's own separator goes too: its folder part is empty.
    if (!parts.folder.empty() && IsPathSeparator(parts.folder.back(), style))
        parts.folder.pop_back();
    return parts;
}

void PathInfo::Split() {
    Parts parts = SplitPath(fullPath);
    drive = std::move(parts.drive);
    folder = std::move(parts.folder);
    name = std::move(parts.name);
    extension = std::move(parts.extension);
}

void PathInfo::ChangeExtension(const char* newExtension) {
    // Rebuilt from fullPath rather than from the split parts: the split sees only the
    // first bytes of a long path, and the root folder's '/' must survive.
    std::string rebuilt = fullPath.substr(0, ExtensionStart(fullPath));
    std::string_view added = newExtension ? newExtension : "";
    if (added.empty() || added.front() != '.') rebuilt += '.';
    rebuilt += added;
    Parse(rebuilt);
}

std::int64_t PathInfo::RefreshSize() {
    Parse(std::string(fullPath));
    std::uint64_t size = (std::uint64_t{findData.fileSizeHigh} << 32) | findData.fileSizeLow;
    return static_cast<std::int64_t>(size);
}

} // namespace parvex
