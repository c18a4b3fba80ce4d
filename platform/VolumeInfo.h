#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace parvex {

// The file system that holds a folder, as the space checks need it.
struct VolumeInfo {
    std::uint64_t device = 0;    // the same for every folder on this file system
    std::uint64_t blockSize = 0; // the unit a file's size is rounded up to
    std::uint64_t freeBytes = 0; // what this process may still write there
    std::int64_t type = 0;       // the file system's kind (statfs f_type here)
};

// None when the folder's file system cannot be asked.
std::optional<VolumeInfo> ProbeVolume(const std::string& folder);

} // namespace parvex
