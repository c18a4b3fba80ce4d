#pragma once

#include "SliceJob.h"
#include "WriteOptions.h"

#include <cstdint>
#include <functional>
#include <string>

namespace parvex {

class Host;

// statfs's f_type of a FAT file system (vfat and msdos alike).
constexpr std::int64_t kMsdosSuperMagic = 0x4d44;
// The largest file a FAT file system can hold: its size field has 32 bits.
constexpr std::int64_t kFatLargestFile = 4294967295LL;

// What the checks need to know of the file system a folder lies on.
struct FileSystemInfo {
    bool known = false; // false when the folder could not be looked at: nothing is checked
    std::uint64_t device = 0;
    std::uint64_t freeBytes = 0; // what an ordinary user may still write
    std::uint64_t blockSize = 1; // every file takes whole blocks of this size
    std::int64_t type = 0;       // statfs's f_type
};

// Looks a folder up; the checks take another one in tests to stand for any disk.
using FileSystemProbe = std::function<FileSystemInfo(const std::string& folder)>;

// The real file system figures: statvfs for the space, statfs for the type, stat for the
// device that tells folders on one file system apart.
FileSystemInfo ProbeFileSystem(const std::string& folder);

// Run after the overwrite question and before the first file is created. Refuses a slice
// larger than a FAT target can hold; asks before a job that needs more space than its
// target's file system has free, counting what the files it replaces give back. No ends
// the job with job error 515, as a declined overwrite does.
bool CheckTargetSpace(const SliceJob& job, Host& host,
                      const FileSystemProbe& probe = ProbeFileSystem);
// The same, counting the extra files the options ask for too (recovery files can be as large
// as several slices).
bool CheckTargetSpace(const SliceJob& job, Host& host, const WriteOptions& options,
                      const FileSystemProbe& probe = ProbeFileSystem);

} // namespace parvex
