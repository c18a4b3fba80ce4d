/*
 * Serves reads at any offset from a memory buffer or a regular file behind one interface. Neither
 * kind keeps a read position, so one call does not affect the next. The size is fixed at
 * construction, and a read that runs past the end returns fewer bytes, or 0, instead of failing.
 */
#include "ByteSource.h"

#include "FileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvex {

std::int64_t MemorySource::ReadAt(std::int64_t offset, void* buffer, std::int64_t count) const {
    // Turning away offsets at or past the end keeps size_ - offset positive below: with size 10,
    // offset 8 and count 5, n becomes 2.
    if (offset < 0 || offset >= size_ || count <= 0) return 0;
    std::int64_t n = std::min(count, size_ - offset);
    std::memcpy(buffer, data_ + offset, static_cast<std::size_t>(n));
    return n;
}

FileSource::FileSource(const std::string& path) : path_(path) {
    // Non-blocking, so that a FIFO at the name is refused instead of waited on.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw FileError(FileError::Op::Open, FileError::Reason::System, errno, path);
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        int code = errno;
        bool regular = S_ISREG(st.st_mode);
        ::close(fd_);
        fd_ = -1;
        throw FileError(FileError::Op::Open,
                        regular ? FileError::Reason::System : FileError::Reason::NotRegular,
                        regular ? code : 0, path);
    }
    size_ = st.st_size;
}

FileSource::~FileSource() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t FileSource::ReadAt(std::int64_t offset, void* buffer, std::int64_t count) const {
    char* out = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        ssize_t got = ::pread(fd_, out + done, static_cast<std::size_t>(count - done),
                              static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw FileError(FileError::Op::Read, FileError::Reason::System, errno, path_);
        // pread may return less than asked before the end, so only 0 is taken as the end of the
        // file.
        if (got == 0) break;
        done += got;
    }
    return done;
}

} // namespace parvex
