/*
 * Serves reads at an offset, either from a caller's buffer, cut off at its end, or through a file
 * opened in the constructor.
 */
#include "ByteSource.h"

#include "FileStream.h"

#include <algorithm>
#include <cstring>

namespace parvex {

std::int64_t MemorySource::ReadAt(std::int64_t offset, void* buffer, std::int64_t count) const {
    if (offset < 0 || offset >= size_ || count <= 0) return 0;
    // The check above keeps the difference positive: with size 10, offset 8 and count 5, n is 2.
    std::int64_t n = std::min(count, size_ - offset);
    std::memcpy(buffer, data_ + offset, static_cast<std::size_t>(n));
    return n;
}

// OpenRead refuses a FIFO at the name instead of waiting on it.
FileSource::FileSource(const std::string& path)
    : path_(path), file_(FileStream::OpenRead(path)), size_(file_->Info().size) {}

FileSource::~FileSource() = default;

std::int64_t FileSource::ReadAt(std::int64_t offset, void* buffer, std::int64_t count) const {
    return file_->ReadAt(offset, buffer, count);
}

} // namespace parvex
