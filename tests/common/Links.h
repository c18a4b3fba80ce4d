#pragma once

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

// Symbolic and hard links and FIFOs for the tests. Where the system cannot make one (Wine
// makes no symbolic links, Windows has no FIFOs) the running test is marked skipped and false
// comes back; a test that made one in a helper checks IsSkipped() before it goes on.
namespace parvex::test {

inline bool Skip(const std::string& why) {
    [&why] { GTEST_SKIP() << why; }();
    return false;
}

inline bool MakeSymlink(const std::string& target, const std::string& link) {
#ifdef _WIN32
    std::error_code error;
    std::filesystem::create_symlink(FsPath(target), FsPath(link), error);
    return !error || Skip("no symbolic link can be made here: " + error.message());
#else
    return ::symlink(target.c_str(), link.c_str()) == 0;
#endif
}

inline bool MakeHardLink(const std::string& existing, const std::string& link) {
#ifdef _WIN32
    std::error_code error;
    std::filesystem::create_hard_link(FsPath(existing), FsPath(link), error);
    return !error || Skip("no hard link can be made here: " + error.message());
#else
    return ::link(existing.c_str(), link.c_str()) == 0;
#endif
}

inline bool MakeFifo(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return Skip("Windows has no FIFOs in its file system");
#else
    return ::mkfifo(path.c_str(), 0600) == 0;
#endif
}

} // namespace parvex::test
