/*
 * Answers questions about paths through POSIX calls, turning stat results into FileInfo and
 * failures into errno values.
 */
#include "FileInfo.h"

#include "posix/StatInfo.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace parvex {

int EntryInfo(const std::string& path, FileInfo& info) {
    struct stat st {};
    // On failure info keeps what it held, so callers must test the result before using it.
    if (::lstat(path.c_str(), &st) != 0) return errno;
    info = FileInfoOf(st);
    return 0;
}

int TargetInfo(const std::string& path, FileInfo& info) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    info = FileInfoOf(st);
    return 0;
}

std::string RealPath(const std::string& path) {
    // With a null buffer realpath allocates the result itself, and free must release it.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string{};
}

int FolderWriteAccess(const std::string& folder) {
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

} // namespace parvex
