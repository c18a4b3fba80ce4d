#include "FileStream.h"

#include "SysCalls.h"
#include "posix/Descriptors.h"
#include "posix/StatInfo.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace parvex {

namespace {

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

std::int64_t ReadFully(int fd, void* buffer, std::int64_t count) {
    auto* out = static_cast<char*>(buffer);
    std::int64_t total = 0;
    // A short count from read is not the end of the file; only 0 is.
    while (total < count) {
        ssize_t n = sys::Calls().read(fd, out + total, static_cast<size_t>(count - total));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        total += n;
    }
    return total;
}

int WriteFully(int fd, const void* buffer, std::int64_t count) {
    const auto* in = static_cast<const char*>(buffer);
    std::int64_t total = 0;
    while (total < count) {
        ssize_t n = sys::Calls().write(fd, in + total, static_cast<size_t>(count - total));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        total += n;
    }
    return 0;
}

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
    return FileStream(fd, path, FileInfoOf(st));
}

namespace {

constexpr int kCreateFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// errno of a failed open turned into the refusal it stands for.
[[noreturn]] void FailOpenForCreate(const std::string& path, int code) {
    // A directory or a FIFO without a reader is not a file we may write.
    if (code == EISDIR || code == ENXIO)
        Fail(FileError::Op::Create, path, 0, FileError::Reason::NotRegular);
    // O_NOFOLLOW refuses a final link with ELOOP.
    if (code == ELOOP) Fail(FileError::Op::Create, path, 0, FileError::Reason::Link);
    // O_EXCL: the name was absent at the check and is not now.
    if (code == EEXIST) Fail(FileError::Op::Create, path, 0, FileError::Reason::Changed);
    Fail(FileError::Op::Create, path, code);
}

// What an opened descriptor must be before it may be truncated; System when it may.
FileError::Reason Refusal(const struct stat& st, const ExpectedFile& expected,
                          const FileIdSet* mustDiffer) {
    if (!S_ISREG(st.st_mode)) return FileError::Reason::NotRegular;
    if (expected.exists && FileIdOf(st) != expected.id) return FileError::Reason::Changed;
    if (mustDiffer && mustDiffer->count(FileIdOf(st))) return FileError::Reason::SameFile;
    return FileError::Reason::System;
}

} // namespace

FileStream FileStream::Create(const std::string& path, const ExpectedFile& expected,
                              const FileIdSet* mustDiffer) {
    // No O_TRUNC: what the name stands for is checked first, then truncated.
    int fd = -1;
    bool fresh = !expected.exists;
    if (expected.exists) fd = sys::Calls().open(path.c_str(), kCreateFlags, 0);
    // A file the user agreed to replace may have gone meanwhile; its name is then created
    // like any absent one, which can harm nothing.
    if (fd < 0 && errno == ENOENT) fresh = true;
    // With O_EXCL the name becomes a new regular file or nothing: no FIFO or device whose
    // open could hang, so it needs no O_NONBLOCK, nor a call to clear it.
    if (fresh)
        fd = sys::Calls().open(path.c_str(), (kCreateFlags & ~O_NONBLOCK) | O_CREAT | O_EXCL, 0666);
    if (fd < 0) FailOpenForCreate(path, errno);
    struct stat st {};
    // O_EXCL made a new, empty regular file: it cannot be the source nor another file of the
    // job, so it needs no look (one system call less a slice, which counts for thousands).
    if (fresh) {
        FileInfo info;
        info.kind = FileKind::Regular;
        return FileStream(fd, path, info);
    }
    FileError::Reason refusal = FileError::Reason::System;
    int code = 0;
    if (::fstat(fd, &st) != 0)
        code = errno;
    else
        refusal = Refusal(st, fresh ? ExpectedFile::Absent() : expected, mustDiffer);
    // A file that is already empty (most often one just created) is not truncated: ext4
    // takes a truncation to zero as a file being replaced and writes it out on close.
    if (code == 0 && refusal == FileError::Reason::System && st.st_size != 0 &&
        ::ftruncate(fd, 0) != 0)
        code = errno;
    if (code != 0 || refusal != FileError::Reason::System) {
        ::close(fd);
        Fail(FileError::Op::Create, path, code, refusal);
    }
    if (!fresh) ClearNonBlocking(fd);
    st.st_size = 0;
    return FileStream(fd, path, FileInfoOf(st));
}

FileStream AdoptDescriptor(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int code = errno;
        ::close(fd);
        Fail(FileError::Op::Create, path, code);
    }
    return FileStream(fd, path, FileInfoOf(st));
}

void FileStream::CloseDescriptor(int fd) {
    sys::Calls().close(fd);
}

std::int64_t FileStream::Read(void* buffer, std::int64_t count) {
    std::int64_t total = ReadFully(fd_, buffer, count);
    if (total < 0) Fail(FileError::Op::Read, path_);
    position_ += total;
    return total;
}

void FileStream::Write(const void* buffer, std::int64_t count) {
    if (int code = WriteFully(fd_, buffer, count)) Fail(FileError::Op::Write, path_, code);
    position_ += count;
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

std::int64_t FileStream::ReadAt(std::int64_t offset, void* buffer, std::int64_t count) const {
    auto* out = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        ssize_t n = sys::Calls().pread(fd_, out + done, static_cast<size_t>(count - done),
                                       static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(FileError::Op::Read, path_);
        if (n == 0) break;
        done += n;
    }
    return done;
}

void FileStream::WriteAt(std::int64_t offset, const void* buffer, std::int64_t count) {
    const auto* in = static_cast<const char*>(buffer);
    for (std::int64_t done = 0; done < count;) {
        ssize_t n = sys::Calls().pwrite(fd_, in + done, static_cast<size_t>(count - done),
                                        static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(FileError::Op::Write, path_, n < 0 ? errno : EIO);
        done += n;
    }
}

void FileStream::Truncate(std::int64_t size) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail(FileError::Op::Write, path_);
}

FileStream FileStream::Duplicate(const std::string& path) const {
    int fd = ::dup(fd_);
    if (fd < 0) Fail(FileError::Op::Open, path);
    return AdoptDescriptor(fd, path);
}

std::optional<FileInfo> FileStream::CurrentInfo() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return std::nullopt;
    return FileInfoOf(st);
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
