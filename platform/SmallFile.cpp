/*
 * Reads a small file whole or reports why it could not. ReadSmallFile opens first and then judges
 * the open descriptor, so the type and size it checks belong to the very file it reads. The bytes
 * go through a vector of its own, and the caller's buffer is written only when the result is Done.
 */
#include "SmallFile.h"

#include "SysCalls.h"
#include "posix/Descriptors.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace parvex {

namespace {

class FdGuard {
  public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() { sys::Calls().close(fd_); }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;

  private:
    int fd_;
};

SmallFileResult Failed(int code) {
    return {SmallFileRead::Failed, 0, code};
}

} // namespace

bool EntryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

SmallFileResult ReadSmallFile(const std::string& path, void* buffer, std::size_t size) {
    // Non-blocking, so that a FIFO in the file's place is refused instead of waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {SmallFileRead::Missing};
        return Failed(errno);
    }
    FdGuard guard(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Failed(errno);
    if (!S_ISREG(st.st_mode)) return {SmallFileRead::NotRegular};
    if (static_cast<std::uint64_t>(st.st_size) > size) return {SmallFileRead::TooLarge};
    // One byte more than fits tells a file that grew since the size check.
    std::vector<char> bytes(size + 1);
    // With size 4, up to 5 bytes are asked for, and a count of 5 means TooLarge.
    std::int64_t got = ReadFully(fd, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // errno is taken here before the guard's close runs, which could change it.
    if (got < 0) return Failed(errno);
    if (static_cast<std::size_t>(got) > size) return {SmallFileRead::TooLarge};
    if (got > 0) std::memcpy(buffer, bytes.data(), static_cast<std::size_t>(got));
    return {SmallFileRead::Done, static_cast<std::size_t>(got)};
}

} // namespace parvex
