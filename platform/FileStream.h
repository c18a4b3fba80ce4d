#pragma once

#include "FileId.h"
#include "FileInfo.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace parvex {

// A failed operation on a named file, with the system's reason.
class FileError : public std::runtime_error {
  public:
    enum class Op { Open, Create, Read, Write, Close, Seek, Delete };
    // Link: a symbolic link stands at the name. Changed: the name no longer holds what the
    // check found there (something appeared at an absent name, or the file was replaced).
    enum class Reason { System, NotRegular, SameFile, Link, Changed };
    FileError(Op op, Reason reason, int code, std::string path);
    Op op;
    Reason reason;
    int code; // the system's error code for Reason::System, else 0
    std::string path;
};

// The words of a file operation for messages: "read" ("cannot read ...") and "reading"
// ("Error reading ..."). One table serves every message about a file.
struct FileOpWords {
    const char* verb;
    const char* gerund;
};
const FileOpWords& WordsOf(FileError::Op op);

// A file stream over the system's open file. Closes itself on every path; Close() reports
// what the destructor must swallow.
class FileStream {
  public:
    // Opens a regular file for reading. Opening does not block, so a FIFO or device
    // named as the file is refused instead of hanging.
    static FileStream OpenRead(const std::string& path);
    // Creates or truncates a regular file for writing; every file Parvex writes is made here.
    // `expected` is what the caller's check found at the name:
    //  - absent: the file is created with O_CREAT|O_EXCL|O_NOFOLLOW, so anything that appeared
    //    at the name since (a file, a link, a dangling link) is refused (Reason::Changed),
    //    never opened;
    //  - an existing file: opened with O_NOFOLLOW (a link is Reason::Link) and truncated only
    //    when it is still that file (device and inode), else Reason::Changed. Should it have
    //    gone meanwhile, the name is created as an absent one.
    // A name that is not a regular file, or that is one of the files in `mustDiffer`, is
    // refused before anything is truncated. A file created afresh is not looked at again:
    // its Info() holds no identity (a zero FileId).
    static FileStream Create(const std::string& path, const ExpectedFile& expected,
                             const FileIdSet* mustDiffer = nullptr);
    // The same for a caller that checked nothing before: the name is looked at now.
    static FileStream Create(const std::string& path, const FileIdSet* mustDiffer = nullptr);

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
    // Positional transfers, which leave Position() as it is; an interrupted call is made
    // again and a short count goes on with the rest. ReadAt: up to count bytes at offset,
    // fewer only at the end of the file. WriteAt: all count bytes or an error; a write that
    // stores nothing and names no error is EIO.
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t count) const;
    void WriteAt(std::int64_t offset, const void* buffer, std::int64_t count);
    // Sets the file's length; failures are Op::Write.
    void Truncate(std::int64_t size);
    // A second stream on the same open file, reading from where this one stands in the
    // file; failures name `path`.
    FileStream Duplicate(const std::string& path) const;
    void Seek(std::int64_t position);
    std::int64_t Position() const { return position_; }
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }
    // The file as it was when opened (a file created afresh: regular, empty, no identity).
    const FileInfo& Info() const { return info_; }
    // The file as it is now; none when the system cannot say.
    std::optional<FileInfo> CurrentInfo() const;

  private:
    FileStream(int fd, std::string path, const FileInfo& info);
    // Closes without a word, for a stream given up or replaced: each system's own call.
    static void CloseDescriptor(int fd);
    friend FileStream AdoptDescriptor(int fd, const std::string& path);
    friend int DescriptorOf(const FileStream& stream);
    int fd_ = -1;
    std::string path_;
    FileInfo info_{};
    std::int64_t position_ = 0;
};

// Looks at a name without following a final link: absent, or the entry found. A link, a
// folder or another special file at the name is refused as FileError (Create).
ExpectedFile ExpectedAt(const std::string& path);

} // namespace parvex
