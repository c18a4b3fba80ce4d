#include "PublishTemp.h"

#include "FileId.h"
#include "posix/StatInfo.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvex {

namespace {

constexpr char kPrefix[] = ".parvex-";
constexpr char kSuffix[] = ".tmp";

// The process is gone for sure only when the kernel says so; EPERM means it lives.
bool ProcessGone(pid_t pid) {
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Open, check and lock: the lock is free only when no writer holds the file open any more.
bool RemoveIfAbandoned(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    struct stat named {};
    // The lock comes before the second look at the name: unless the name still leads to the locked
    // file, unlink would remove another one.
    bool removed = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                   ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
                   FileIdOf(named) == FileIdOf(opened) && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

} // namespace

std::string TemporaryName(const std::string& folder) {
    static std::mt19937 random{std::random_device{}()};
    char name[64];
    std::snprintf(name, sizeof name, "%s%ld-%08x%s", kPrefix, static_cast<long>(::getpid()),
                  static_cast<unsigned>(random()), kSuffix);
    return folder + name;
}

int ClearAbandonedTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        std::int64_t writer = 0;
        if (!IsTemporaryName(entry->d_name, writer) || !ProcessGone(static_cast<pid_t>(writer)))
            continue;
        removed += RemoveIfAbandoned(folder + entry->d_name);
    }
    ::closedir(dir);
    return removed;
}

} // namespace parvex
