#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace parvex {

// A file written under a hidden name in its target's folder and given its name only when
// whole: a reader never sees a part of it under the real name, and a link at the name is
// replaced, not followed. Destroyed before Commit, it leaves nothing behind. Failures leave
// as FileError naming the final path.
class Par2TempFile {
  public:
    explicit Par2TempFile(std::string path);
    ~Par2TempFile();
    Par2TempFile(const Par2TempFile&) = delete;
    Par2TempFile& operator=(const Par2TempFile&) = delete;

    int Handle() const { return fd_; }
    const std::string& Path() const { return path_; }
    void WriteAt(const void* data, std::size_t size, std::uint64_t at);
    // Flushes the bytes to the medium, closes and takes the name.
    void Commit();

  private:
    std::string path_;
    std::string tempPath_;
    int fd_ = -1;
};

} // namespace parvex
