#pragma once

#include "FileInfo.h"

#include <optional>
#include <string>
#include <vector>

namespace parvex {

// How the checks before a run ask the file system about names. A test puts a fake in its
// place to play a folder that ignores case (a FAT stick, an SMB share) on any machine.
class FileLookup {
  public:
    virtual ~FileLookup() = default;
    // The entry at path itself, a final link not followed: 0, or the errno of the failure
    // (ENOENT for no entry).
    virtual int Lstat(const std::string& path, FileInfo& info) const;
    // statfs f_type of the file system that holds folder; 0 when unknown.
    virtual long FileSystemType(const std::string& folder) const;
    // The folder carries the case-insensitive flag (ext4 and tmpfs casefold folders).
    virtual bool CaseFoldFlag(const std::string& folder) const;
    // The names in folder; none when it cannot be listed.
    virtual std::optional<std::vector<std::string>> List(const std::string& folder) const;
    // The longest name in bytes that folder takes (pathconf _PC_NAME_MAX); -1 when unknown.
    virtual long NameMax(const std::string& folder) const;
    // 0 when the existing file at path can be opened for writing (it is not truncated,
    // a link is not followed), else the errno that opening gave.
    virtual int WriteAccess(const std::string& path) const;
};

// The look-up in use: the system's, or a test's fake.
const FileLookup& Lookup();
// nullptr puts the system's back.
void SetLookup(const FileLookup* lookup);

// The folder a path's look-ups happen in: everything up to its last '/', or "." for none.
std::string LookupFolder(const std::string& path);

} // namespace parvex
