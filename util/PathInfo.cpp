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
    std::string own = path == "/" ? path : ExtractFileName(path);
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
    if (fullPath.size() > 1 && fullPath.back() == '/') fullPath.pop_back();
    // stat follows symbolic links, so a link to a folder is a folder; wildcard characters
    // are plain characters of a name.
    FileInfo st;
    if (TargetInfo(fullPath, st) != 0) return;
    findData = DescribeEntry(fullPath, st);
    exists = true;
    isFolder = (findData.fileAttributes & kAttrDirectory) != 0;
    if (isFolder && fullPath.back() != '/' && fullPath.back() != '.') fullPath += '/';
}

void PathInfo::Split() {
    std::string head = CutUtf8(fullPath, kMaxSplit);
    auto slash = head.rfind('/');
    std::size_t finalStart = slash == std::string::npos ? 0 : slash + 1;
    folder = head.substr(0, finalStart);
    auto dot = ExtensionStart(head);
    name = head.substr(finalStart, dot == std::string::npos ? dot : dot - finalStart);
    if (dot != std::string::npos) extension = head.substr(dot);
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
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
