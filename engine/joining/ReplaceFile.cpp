#include "ReplaceFile.h"

#include "FileStream.h"
#include "SysCalls.h"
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
int CreateTemporary(const std::string& folder, mode_t mode, std::string& temp) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".parvex-%08x.tmp", static_cast<unsigned>(random()));
        temp = folder + name;
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// 0 when every byte was written, else the errno of the failure.
int WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = sys::Calls().write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

void ReplaceFileWith(const std::string& path, const std::string& text, mode_t mode) {
    std::string temp;
    int fd = CreateTemporary(ExtractFilePath(path), mode, temp);
    if (fd < 0) Fail(FileError::Op::Create, path, errno);
    int code = WriteAll(fd, text);
    if (sys::Calls().close(fd) != 0 && code == 0 && errno != EINTR) code = errno;
    if (code != 0) {
        ::unlink(temp.c_str());
        Fail(FileError::Op::Write, path, code);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        code = errno;
        ::unlink(temp.c_str());
        Fail(FileError::Op::Create, path, code);
    }
}

} // namespace parvex
