#include "Par2TempFile.h"

#include "FileStream.h"
#include "SysUtils.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace parvex {

namespace {

[[noreturn]] void Fail(FileError::Op op, const std::string& path, int code) {
    throw FileError(op, FileError::Reason::System, code, path);
}

// A short name of its own, so that a long target name cannot make it too long; created
// exclusively, with the mode passed to the kernel so that the umask applies as for any file.
int CreateTemporary(const std::string& folder, std::string& temp) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".parvex-%08x.tmp", static_cast<unsigned>(random()));
        temp = folder + name;
        int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

Par2TempFile::Par2TempFile(std::string path) : path_(std::move(path)) {
    fd_ = CreateTemporary(ExtractFilePath(path_), tempPath_);
    if (fd_ < 0) Fail(FileError::Op::Create, path_, errno);
}

Par2TempFile::~Par2TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
}

void Par2TempFile::WriteAt(const void* data, std::size_t size, std::uint64_t at) {
    const auto* p = static_cast<const char*>(data);
    for (std::size_t done = 0; done < size;) {
        ssize_t n = ::pwrite(fd_, p + done, size - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(FileError::Op::Write, path_, n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
}

void Par2TempFile::Commit() {
    if (::fsync(fd_) != 0) Fail(FileError::Op::Write, path_, errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail(FileError::Op::Close, path_, errno);
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) Fail(FileError::Op::Create, path_, errno);
    tempPath_.clear();
}

} // namespace parvex
