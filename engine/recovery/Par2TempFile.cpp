#include "Par2TempFile.h"

#include "FileStream.h"

namespace parvex {

// path_ is declared before file_ and so is already set when file_ is opened from it.
Par2TempFile::Par2TempFile(std::string path) : path_(std::move(path)), file_(path_, 0666) {}

void Par2TempFile::WriteAt(const void* data, std::size_t size, std::uint64_t at) {
    Stream().WriteAt(static_cast<std::int64_t>(at), data, static_cast<std::int64_t>(size));
}

void Par2TempFile::Commit() {
    file_.Commit(PublishFile::Replace::Any);
}

} // namespace parvex
