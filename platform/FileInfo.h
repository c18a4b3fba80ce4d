#pragma once

#include "FileId.h"

#include <cstdint>
#include <string>

namespace parvex {

// The permission bits of a file, in the usual octal layout (0666, 0600, ...).
using FileMode = std::uint32_t;

enum class FileKind { Regular, Folder, Link, Other };

// A modification time, as exact as the file system keeps it.
struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const FileTime&) const = default;
};

// What the engine asks of a directory entry or an open file.
struct FileInfo {
    FileKind kind = FileKind::Other;
    std::int64_t size = 0;
    FileId id{};
    FileTime modified{};
    FileMode mode = 0;

    bool IsRegular() const { return kind == FileKind::Regular; }
    bool IsFolder() const { return kind == FileKind::Folder; }
    bool IsLink() const { return kind == FileKind::Link; }
};

// The entry at path itself, a final link not followed: 0, or the system's error code
// (ENOENT for no entry).
int EntryInfo(const std::string& path, FileInfo& info);
// What path leads to, links followed: 0, or the system's error code.
int TargetInfo(const std::string& path, FileInfo& info);
// The path with every link, "." and ".." resolved; empty when it cannot be resolved.
std::string RealPath(const std::string& path);
// The folder can be written to and entered by this process, by its effective ids: 0, or
// the system's error code.
int FolderWriteAccess(const std::string& folder);

} // namespace parvex
