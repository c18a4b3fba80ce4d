/*
 * Holds the parts of a stream that rest on fd_ alone: the stream with a non-negative fd_ owes the
 * close, and -1 means nothing is owed. Moves hand that duty on, and the destructor settles it. The
 * two-argument Create looks at the name first and passes the finding to the three-argument one,
 * which opens it.
 */
#include "FileInfo.h"
#include "FileStream.h"

#include <cerrno>
#include <utility>

// The file stream as it is on every system; each system's twin gives the rest, with its
// own CloseDescriptor.
namespace parvex {

ExpectedFile ExpectedAt(const std::string& path) {
    FileInfo info;
    if (int code = EntryInfo(path, info)) {
        if (code == ENOENT) return ExpectedFile::Absent();
        throw FileError(FileError::Op::Create, FileError::Reason::System, code, path);
    }
    // Tested before IsRegular so that a link is reported as Link, not NotRegular.
    if (info.IsLink()) throw FileError(FileError::Op::Create, FileError::Reason::Link, 0, path);
    if (!info.IsRegular())
        throw FileError(FileError::Op::Create, FileError::Reason::NotRegular, 0, path);
    return ExpectedFile::Existing(info.id);
}

FileStream FileStream::Create(const std::string& path, const FileIdSet* mustDiffer) {
    // If the name changes between the look and the open, the identity or absence found here
    // exposes it as Reason::Changed.
    return Create(path, ExpectedAt(path), mustDiffer);
}

int DescriptorOf(const FileStream& stream) {
    return stream.fd_;
}

FileStream::FileStream(int fd, std::string path, const FileInfo& info)
    : fd_(fd), path_(std::move(path)), info_(info) {}

FileStream::FileStream(FileStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), info_(other.info_),
      position_(other.position_) {}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
    // Without this test, a self-move holding descriptor 5 would close 5 and then keep 5 as if
    // open.
    if (this != &other) {
        if (fd_ >= 0) CloseDescriptor(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        info_ = other.info_;
        position_ = other.position_;
    }
    return *this;
}

FileStream::~FileStream() {
    if (fd_ >= 0) CloseDescriptor(fd_);
}

} // namespace parvex
