#include "PublishFile.h"

// The same on every system: a small file's bytes through the system's own publishing.
namespace parvex {

void PublishBytes(const std::string& path, const void* data, std::size_t size, FileMode mode,
                  PublishFile::Replace how) {
    PublishFile file(path, mode);
    file.Stream().Write(data, static_cast<std::int64_t>(size));
    file.Commit(how);
}

} // namespace parvex
