#include "VolumeInfo.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace parvex {

std::optional<VolumeInfo> ProbeVolume(const std::string& folder) {
    struct statvfs space {};
    struct statfs kind {};
    struct stat st {};
    if (::statvfs(folder.c_str(), &space) != 0 || ::statfs(folder.c_str(), &kind) != 0 ||
        ::stat(folder.c_str(), &st) != 0)
        return std::nullopt;
    VolumeInfo info;
    info.device = static_cast<std::uint64_t>(st.st_dev);
    info.blockSize = space.f_frsize ? space.f_frsize : space.f_bsize;
    // The blocks a file system keeps back for root are there for root's own writes.
    std::uint64_t blocks = ::geteuid() == 0 ? space.f_bfree : space.f_bavail;
    info.freeBytes = blocks * info.blockSize;
    info.type = static_cast<std::int64_t>(kind.f_type);
    return info;
}

} // namespace parvex
