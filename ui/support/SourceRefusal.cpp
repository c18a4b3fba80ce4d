#include "SourceRefusal.h"

#include "SysUtils.h"

#include <cerrno>
#include <sys/stat.h>

namespace parvex {

std::string SourceRefusal(const std::string& path) {
    struct stat st {};
    if (path.empty()) return "The file was not found:\n" + path;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return "The file was not found:\n" + path;
        return SysErrorMessage(errno) + ":\n" + path;
    }
    if (S_ISDIR(st.st_mode)) return "Only a file can be sliced, not a folder:\n" + path;
    // A device or a pipe has no size to plan slices by.
    if (!S_ISREG(st.st_mode)) return "Only a regular file can be sliced:\n" + path;
    return {};
}

} // namespace parvex
