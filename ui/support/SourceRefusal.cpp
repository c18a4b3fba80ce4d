#include "SourceRefusal.h"

#include "FileInfo.h"
#include "SysUtils.h"

#include <cerrno>

namespace parvex {

std::string SourceRefusal(const std::string& path) {
    FileInfo info;
    if (path.empty()) return "The file was not found:\n" + path;
    if (int code = TargetInfo(path, info)) {
        if (code == ENOENT || code == ENOTDIR) return "The file was not found:\n" + path;
        return SysErrorMessage(code) + ":\n" + path;
    }
    if (info.IsFolder()) return "Only a file can be sliced, not a folder:\n" + path;
    // A device or a pipe has no size to plan slices by.
    if (!info.IsRegular()) return "Only a regular file can be sliced:\n" + path;
    return {};
}

} // namespace parvex
