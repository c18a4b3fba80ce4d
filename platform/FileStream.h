#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unordered_set>

namespace parvex {

// A file's identity: two names lead to the same file (hard or symbolic links) exactly when
// their device and inode agree.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};

struct FileIdHash {
    std::size_t operator()(const FileId& id) const noexcept {
        return std::hash<ino_t>{}(id.inode) * 31 + std::hash<dev_t>{}(id.device);
    }
};

using FileIdSet = std::unordered_set<FileId, FileIdHash>;

inline FileId FileIdOf(const struct stat& st) {
    return {st.st_dev, st.st_ino};
}

// A failed operation on a named file, with the system's reason.
class FileError : public std::runtime_error {
  public:
    enum class Op { Open, Create, Read, Write, Close, Seek };
    enum class Reason { System, NotRegular, SameFile };
    FileError(Op op, Reason reason, int code, std::string path);
    Op op;
    Reason reason;
    int code; // errno for Reason::System, else 0
    std::string path;
};

// A file stream over a POSIX descriptor. Closes itself on every path; Close() reports
// what the destructor must swallow.
class FileStream {
  public:
    // Opens a regular file for reading. Opening does not block, so a FIFO or device
    // named as the file is refused instead of hanging.
    static FileStream OpenRead(const std::string& path);
    // Creates or truncates a regular file for writing. A name that is not a regular file,
    // or that is one of the files in `mustDiffer`, is refused before anything is truncated.
    static FileStream Create(const std::string& path, const FileIdSet* mustDiffer = nullptr);
    // Takes over a descriptor that the caller opened for writing (a file made without a name,
    // or under a fresh one); failures name `path`. The descriptor is closed on failure too.
    static FileStream Adopt(int fd, const std::string& path);

    FileStream(FileStream&& other) noexcept;
    FileStream& operator=(FileStream&& other) noexcept;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream();

    // Up to count bytes, fewer only at the end of the file; 0 at the end.
    std::int64_t Read(void* buffer, std::int64_t count);
    // All count bytes or an error.
    void Write(const void* buffer, std::int64_t count);
    void Write(const std::string& text) {
        Write(text.data(), static_cast<std::int64_t>(text.size()));
    }
    // Copies up to count bytes from the source's position to this stream's position inside
    // the kernel. Returns the bytes copied, fewer at the source's end; -1 when the kernel or
    // file system cannot copy between these two files (nothing was copied then).
    std::int64_t CopyFrom(FileStream& source, std::int64_t count);
    void Seek(std::int64_t position);
    std::int64_t Position() const { return position_; }
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    int Handle() const { return fd_; }
    const std::string& Path() const { return path_; }
    const struct stat& Stat() const { return stat_; }

  private:
    FileStream(int fd, std::string path, const struct stat& st);
    int fd_ = -1;
    std::string path_;
    struct stat stat_ {};
    std::int64_t position_ = 0;
};

} // namespace parvex
