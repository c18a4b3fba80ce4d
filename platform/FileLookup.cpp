/*
 * Holds the file system lookups behind the target checks: entries, folder properties, name limits
 * and write access.
 */
#include "FileLookup.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace parvex {

int FileLookup::Lstat(const std::string& path, FileInfo& info) const {
    return EntryInfo(path, info);
}

long FileLookup::FileSystemType(const std::string& folder) const {
    struct statfs fs {};
    // 0 stands for a type that could not be read.
    if (::statfs(folder.c_str(), &fs) != 0) return 0;
    return static_cast<long>(fs.f_type);
}

bool FileLookup::CaseFoldFlag(const std::string& folder) const {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    long flags = 0;
    // A file system without these flags fails the ioctl, which counts as not folding case.
    bool folded = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
    ::close(fd);
    return folded;
}

std::optional<std::vector<std::string>> FileLookup::List(const std::string& folder) const {
    DIR* dir = ::opendir(folder.c_str());
    // No value means the folder could not be opened; an opened one lists "." and ".." as well.
    if (!dir) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

long FileLookup::NameMax(const std::string& folder) const {
    // pathconf returns -1 both for an error and for no limit, and only errno tells them apart.
    errno = 0;
    return ::pathconf(folder.c_str(), _PC_NAME_MAX);
}

int FileLookup::WriteAccess(const std::string& path) const {
    // Opening without O_TRUNC tests access and leaves the content alone; O_NONBLOCK keeps a FIFO
    // from stalling the check.
    int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

std::string LookupFolder(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/a" gives "/" and "/x/a" gives "/x".
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace parvex
