#include "FolderList.h"

#include <cerrno>
#include <dirent.h>

namespace parvex {

int ListFolder(const std::string& folder, std::vector<std::string>& names) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return errno;
    // readdir tells its end and its failure apart only by errno.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        names.emplace_back(entry->d_name);
        errno = 0;
    }
    int code = errno;
    ::closedir(dir);
    return code;
}

} // namespace parvex
