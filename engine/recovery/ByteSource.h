#pragma once

#include "FileStream.h"

#include <cstdint>
#include <optional>
#include <string>

namespace parvex {

// Bytes read at given offsets: a file on disk, or a buffer (tests and the fuzzer), so the
// packet reader never needs a whole file in memory.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::int64_t Size() const = 0;
    // Reads up to count bytes at offset; fewer only at the end. Read errors throw FileError.
    virtual std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t count) const = 0;
    // The name in warnings.
    virtual const std::string& Name() const = 0;
};

class MemorySource : public ByteSource {
  public:
    MemorySource(const void* data, std::int64_t size, std::string name)
        : data_(static_cast<const char*>(data)), size_(size), name_(std::move(name)) {}
    std::int64_t Size() const override { return size_; }
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t count) const override;
    const std::string& Name() const override { return name_; }

  private:
    const char* data_;
    std::int64_t size_;
    std::string name_;
};

// A regular file opened for reading; its size is taken when it is opened.
class FileSource : public ByteSource {
  public:
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::int64_t Size() const override { return size_; }
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t count) const override;
    const std::string& Name() const override { return path_; }

  private:
    std::string path_;
    std::optional<FileStream> file_;
    std::int64_t size_ = 0;
};

} // namespace parvex
