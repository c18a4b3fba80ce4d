#pragma once

#include "PublishFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace parvex {

// A recovery file while its sums are kept in it: published like every other file (flushed,
// then named, a link at the name replaced and not followed), with writes at any offset so
// that each sum goes to its packet's place as it is made, before the packet's header.
// Destroyed before Commit, it leaves nothing behind. Failures leave as FileError naming the
// final path.
class Par2TempFile {
  public:
    explicit Par2TempFile(std::string path);

    FileStream& Stream() const { return file_.Stream(); }
    const std::string& Path() const { return path_; }
    void WriteAt(const void* data, std::size_t size, std::uint64_t at);
    void Commit();

  private:
    std::string path_;
    mutable PublishFile file_;
};

} // namespace parvex
