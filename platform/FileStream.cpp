#include "FileStream.h"

#include "SysCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace parvex {

namespace {

const char* OpName(FileError::Op op) {
    switch (op) {
    case FileError::Op::Open:
        return "open";
    case FileError::Op::Create:
        return "create";
    case FileError::Op::Read:
        return "read";
    case FileError::Op::Write:
        return "write";
    case FileError::Op::Close:
        return "close";
    case FileError::Op::Seek:
        return "seek in";
    }
    return "use";
}

[[noreturn]] void Fail(FileError::Op op, const std::string& path, int code = errno,
                       FileError::Reason reason = FileError::Reason::System) {
    throw FileError(op, reason, reason == FileError::Reason::System ? code : 0, path);
}

// The descriptor was opened non-blocking only so that open itself could not hang.
// Both opens set no other status flag that F_SETFL could change, so clearing them all
// takes one call.
void ClearNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, 0);
}

} // namespace

FileError::FileError(Op op, Reason reason, int code, std::string path)
    : std::runtime_error(std::string("cannot ") + OpName(op) + " " + path), op(op), reason(reason),
      code(code), path(std::move(path)) {}

FileStream FileStream::OpenRead(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) Fail(FileError::Op::Open, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int code = errno;
        ::close(fd);
        Fail(FileError::Op::Open, path, code);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(FileError::Op::Open, path, 0, FileError::Reason::NotRegular);
    }
    ClearNonBlocking(fd);
    return FileStream(fd, path, st);
}

FileStream FileStream::Create(const std::string& path, const FileIdSet* mustDiffer) {
    // No O_TRUNC here: what the name stands for is checked first, then truncated.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        int code = errno;
        // A directory or a FIFO without a reader is not a file we may write.
        if (code == EISDIR || code == ENXIO)
            Fail(FileError::Op::Create, path, 0, FileError::Reason::NotRegular);
        Fail(FileError::Op::Create, path, code);
    }
    struct stat st {};
    FileError::Reason refusal = FileError::Reason::System;
    int code = 0;
    if (::fstat(fd, &st) != 0)
        code = errno;
    else if (!S_ISREG(st.st_mode))
        refusal = FileError::Reason::NotRegular;
    else if (mustDiffer && mustDiffer->count(FileIdOf(st)))
        refusal = FileError::Reason::SameFile;
    // A file that is already empty (most often one just created) is not truncated: ext4
    // takes a truncation to zero as a file being replaced and writes it out on close.
    else if (st.st_size != 0 && ::ftruncate(fd, 0) != 0)
        code = errno;
    if (code != 0 || refusal != FileError::Reason::System) {
        ::close(fd);
        Fail(FileError::Op::Create, path, code, refusal);
    }
    ClearNonBlocking(fd);
    st.st_size = 0;
    return FileStream(fd, path, st);
}

FileStream FileStream::Adopt(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int code = errno;
        ::close(fd);
        Fail(FileError::Op::Create, path, code);
    }
    return FileStream(fd, path, st);
}

FileStream::FileStream(int fd, std::string path, const struct stat& st)
    : fd_(fd), path_(std::move(path)), stat_(st) {}

FileStream::FileStream(FileStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), stat_(other.stat_),
      position_(other.position_) {}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        stat_ = other.stat_;
        position_ = other.position_;
    }
    return *this;
}

FileStream::~FileStream() {
    if (fd_ >= 0) sys::Calls().close(fd_);
}

std::int64_t FileStream::Read(void* buffer, std::int64_t count) {
    auto* out = static_cast<char*>(buffer);
    std::int64_t total = 0;
    // A short count from read is not the end of the file; only 0 is.
    while (total < count) {
        ssize_t n = sys::Calls().read(fd_, out + total, static_cast<size_t>(count - total));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(FileError::Op::Read, path_);
        }
        if (n == 0) break;
        total += n;
    }
    position_ += total;
    return total;
}

void FileStream::Write(const void* buffer, std::int64_t count) {
    const auto* in = static_cast<const char*>(buffer);
    std::int64_t total = 0;
    while (total < count) {
        ssize_t n = sys::Calls().write(fd_, in + total, static_cast<size_t>(count - total));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(FileError::Op::Write, path_);
        }
        // A write that stores nothing and names no error would loop for ever.
        if (n == 0) Fail(FileError::Op::Write, path_, EIO);
        total += n;
    }
    position_ += total;
}

namespace {

bool KernelCopyRefused(int code) {
    return code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP ||
           code == ENOTSUP || code == EBADF;
}

bool WriteSideError(int code) {
    return code == ENOSPC || code == EFBIG || code == EDQUOT || code == EROFS;
}

} // namespace

std::int64_t FileStream::CopyFrom(FileStream& source, std::int64_t count) {
    std::int64_t total = 0;
    while (total < count) {
        ssize_t n = sys::Calls().copyFileRange(source.fd_, nullptr, fd_, nullptr,
                                               static_cast<size_t>(count - total), 0);
        if (n < 0) {
            int code = errno;
            if (code == EINTR) continue;
            if (KernelCopyRefused(code) && total == 0) return -1;
            if (KernelCopyRefused(code)) break;
            if (WriteSideError(code)) Fail(FileError::Op::Write, path_, code);
            Fail(FileError::Op::Read, source.path_, code);
        }
        if (n == 0) break;
        total += n;
    }
    source.position_ += total;
    position_ += total;
    return total;
}

void FileStream::Seek(std::int64_t position) {
    // Slices lie back to back, so the source is mostly where the next one starts already.
    if (position == position_) return;
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) Fail(FileError::Op::Seek, path_);
    position_ = position;
}

void FileStream::Close() {
    if (fd_ < 0) return;
    int fd = std::exchange(fd_, -1);
    // After close the descriptor is gone even on EINTR; retrying could close another file.
    if (sys::Calls().close(fd) != 0 && errno != EINTR) Fail(FileError::Op::Close, path_);
}

} // namespace parvex
