/*
 * Writes at given offsets into a file that gets its final name only on Commit.
 */
#include "Par2TempFile.h"

#include "FileStream.h"

#include <cerrno>
#include <unistd.h>

namespace parvex {

// path_ is declared before file_ and so is already set when file_ is opened from it.
Par2TempFile::Par2TempFile(std::string path) : path_(std::move(path)), file_(path_, 0666) {}

void Par2TempFile::WriteAt(const void* data, std::size_t size, std::uint64_t at) {
    const auto* p = static_cast<const char*>(data);
    for (std::size_t done = 0; done < size;) {
        ssize_t n = ::pwrite(Handle(), p + done, size - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes written counts as EIO, so the loop cannot spin.
        if (n <= 0)
            throw FileError(FileError::Op::Write, FileError::Reason::System, n < 0 ? errno : EIO,
                            path_);
        done += static_cast<std::size_t>(n);
    }
}

void Par2TempFile::Commit() {
    file_.Commit(PublishFile::Replace::Any);
}

} // namespace parvex
