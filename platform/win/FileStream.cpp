#include "FileStream.h"

#include "Handles.h"
#include "WinCommon.h"

#include <algorithm>
#include <utility>

namespace parvex {

namespace {

using win::CodeOf;
using win::LastCode;

// ReadFile and WriteFile take a 32-bit count.
constexpr std::int64_t kLargestTransfer = 1 << 30;

[[noreturn]] void Fail(FileError::Op op, const std::string& path, int code,
                       FileError::Reason reason = FileError::Reason::System) {
    throw FileError(op, reason, reason == FileError::Reason::System ? code : 0, path);
}

HANDLE HandleOf(int fd) {
    return win::HandleOfDescriptor(fd);
}

OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return where;
}

// Every transfer names its offset, as pread and pwrite do: the handle's own file pointer,
// which a positional ReadFile moves, is never relied on. Up to count bytes at offset, fewer
// only at the end of the file; -1 with the error code in `code`.
std::int64_t ReadAtOffset(HANDLE handle, std::int64_t offset, void* buffer, std::int64_t count,
                          int& code) {
    auto* out = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        DWORD want = static_cast<DWORD>(std::min(count - done, kLargestTransfer));
        DWORD got = 0;
        OVERLAPPED where = At(offset + done);
        if (!::ReadFile(handle, out + done, want, &got, &where)) {
            DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
            code = CodeOf(error);
            return -1;
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

// All count bytes at offset: 0, or the error code; a write that stores nothing and names no
// error is EIO, since trying again would loop for ever.
int WriteAtOffset(HANDLE handle, std::int64_t offset, const void* buffer, std::int64_t count) {
    const auto* in = static_cast<const char*>(buffer);
    for (std::int64_t done = 0; done < count;) {
        DWORD want = static_cast<DWORD>(std::min(count - done, kLargestTransfer));
        DWORD put = 0;
        OVERLAPPED where = At(offset + done);
        if (!::WriteFile(handle, in + done, want, &put, &where)) return LastCode();
        if (put == 0) return EIO;
        done += put;
    }
    return 0;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

FileStream FileStream::OpenRead(const std::string& path) {
    std::optional<std::wstring> wide = win::WidePath(path);
    if (!wide) Fail(FileError::Op::Open, path, LastCode());
    // Backup semantics let a folder open too, so that it is refused as no regular file
    // rather than as access denied; a device or pipe opens without blocking and is refused
    // by its type.
    HANDLE handle = ::CreateFileW(wide->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) Fail(FileError::Op::Open, path, LastCode());
    FileInfo info;
    if (int code = win::InfoOfHandle(handle, info)) {
        ::CloseHandle(handle);
        Fail(FileError::Op::Open, path, code);
    }
    if (!info.IsRegular()) {
        ::CloseHandle(handle);
        Fail(FileError::Op::Open, path, 0, FileError::Reason::NotRegular);
    }
    return FileStream(win::DescriptorOfHandle(handle), path, info);
}

namespace {

// What an opened handle must be before it may be truncated; System when it may.
FileError::Reason Refusal(const FileInfo& info, const ExpectedFile& expected,
                          const FileIdSet* mustDiffer) {
    if (info.IsLink()) return FileError::Reason::Link;
    if (!info.IsRegular()) return FileError::Reason::NotRegular;
    if (expected.exists && info.id != expected.id) return FileError::Reason::Changed;
    if (mustDiffer && mustDiffer->count(info.id)) return FileError::Reason::SameFile;
    return FileError::Reason::System;
}

int SetLength(HANDLE handle, std::int64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    return ::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end) ? 0
                                                                                     : LastCode();
}

} // namespace

FileStream FileStream::Create(const std::string& path, const ExpectedFile& expected,
                              const FileIdSet* mustDiffer) {
    std::optional<std::wstring> wide = win::WidePath(path);
    if (!wide) Fail(FileError::Op::Create, path, LastCode());
    // Others may read what is being written, as on Linux, but not write it meanwhile.
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_DELETE;
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool fresh = !expected.exists;
    if (expected.exists) {
        // No TRUNCATE_EXISTING: what the name stands for is checked first, then truncated.
        // A link or junction at the name is opened itself, never followed.
        handle = ::CreateFileW(wide->c_str(), GENERIC_WRITE | GENERIC_READ, kShare, nullptr,
                               OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        // A file the user agreed to replace may have gone meanwhile; its name is then created
        // like any absent one, which can harm nothing.
        if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND)
            fresh = true;
    }
    if (fresh) {
        // CREATE_NEW makes the name a new regular file or nothing: whatever appeared there
        // since the check (a file, a link, a dangling link) is refused, never opened.
        handle = ::CreateFileW(wide->c_str(), GENERIC_WRITE | GENERIC_READ, kShare, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                Fail(FileError::Op::Create, path, 0, FileError::Reason::Changed);
            Fail(FileError::Op::Create, path, CodeOf(error));
        }
        FileInfo info;
        info.kind = FileKind::Regular;
        return FileStream(win::DescriptorOfHandle(handle), path, info);
    }
    if (handle == INVALID_HANDLE_VALUE) Fail(FileError::Op::Create, path, LastCode());
    FileInfo info;
    FileError::Reason refusal = FileError::Reason::System;
    int code = win::InfoOfHandle(handle, info);
    if (code == 0) refusal = Refusal(info, expected, mustDiffer);
    // A read-only file is never written: Windows refuses the open itself, but Wine run by
    // root opens it and would truncate it.
    if (code == 0 && refusal == FileError::Reason::System && (info.mode & 0222) == 0) code = EACCES;
    if (code == 0 && refusal == FileError::Reason::System && info.size != 0)
        code = SetLength(handle, 0);
    if (code != 0 || refusal != FileError::Reason::System) {
        ::CloseHandle(handle);
        Fail(FileError::Op::Create, path, code, refusal);
    }
    info.size = 0;
    return FileStream(win::DescriptorOfHandle(handle), path, info);
}

FileStream AdoptDescriptor(int fd, const std::string& path) {
    FileInfo info;
    if (int code = win::InfoOfHandle(HandleOf(fd), info)) {
        ::CloseHandle(HandleOf(fd));
        Fail(FileError::Op::Create, path, code);
    }
    return FileStream(fd, path, info);
}

void FileStream::CloseDescriptor(int fd) {
    ::CloseHandle(HandleOf(fd));
}

std::int64_t FileStream::Read(void* buffer, std::int64_t count) {
    int code = 0;
    std::int64_t total = ReadAtOffset(HandleOf(fd_), position_, buffer, count, code);
    if (total < 0) Fail(FileError::Op::Read, path_, code);
    position_ += total;
    return total;
}

void FileStream::Write(const void* buffer, std::int64_t count) {
    if (int code = WriteAtOffset(HandleOf(fd_), position_, buffer, count))
        Fail(FileError::Op::Write, path_, code);
    position_ += count;
}

// Windows has no copy between two open files inside the kernel; the caller's own loop
// copies instead.
std::int64_t FileStream::CopyFrom(FileStream& /*source*/, std::int64_t /*count*/) {
    return -1;
}

std::int64_t FileStream::ReadAt(std::int64_t offset, void* buffer, std::int64_t count) const {
    int code = 0;
    std::int64_t done = ReadAtOffset(HandleOf(fd_), offset, buffer, count, code);
    if (done < 0) Fail(FileError::Op::Read, path_, code);
    return done;
}

void FileStream::WriteAt(std::int64_t offset, const void* buffer, std::int64_t count) {
    if (int code = WriteAtOffset(HandleOf(fd_), offset, buffer, count))
        Fail(FileError::Op::Write, path_, code);
}

void FileStream::Truncate(std::int64_t size) {
    if (int code = SetLength(HandleOf(fd_), size)) Fail(FileError::Op::Write, path_, code);
}

FileStream FileStream::Duplicate(const std::string& path) const {
    HANDLE copy = nullptr;
    HANDLE self = ::GetCurrentProcess();
    if (!::DuplicateHandle(self, HandleOf(fd_), self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        Fail(FileError::Op::Open, path, LastCode());
    FileStream stream = AdoptDescriptor(win::DescriptorOfHandle(copy), path);
    stream.position_ = position_;
    return stream;
}

std::optional<FileInfo> FileStream::CurrentInfo() const {
    FileInfo info;
    if (win::InfoOfHandle(HandleOf(fd_), info) != 0) return std::nullopt;
    return info;
}

void FileStream::Seek(std::int64_t position) {
    if (position < 0) Fail(FileError::Op::Seek, path_, EINVAL);
    position_ = position;
}

void FileStream::Close() {
    if (fd_ < 0) return;
    int fd = std::exchange(fd_, -1);
    if (!::CloseHandle(HandleOf(fd))) Fail(FileError::Op::Close, path_, LastCode());
}

} // namespace parvex
