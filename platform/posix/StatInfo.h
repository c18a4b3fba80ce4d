/*
 * Turns the result of a stat call into the program's own FileInfo; a link shows as FileKind::Link
 * only if the caller used lstat, since stat follows it.
 */
#pragma once

#include "FileInfo.h"

#include <sys/stat.h>

namespace parvex {

// For the POSIX implementation and the tests that look at files themselves.
inline FileId FileIdOf(const struct stat& st) {
    // Inode numbers repeat across file systems, so only the pair identifies a file.
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

inline FileKind FileKindOf(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return FileKind::Regular;
    if (S_ISDIR(st.st_mode)) return FileKind::Folder;
    if (S_ISLNK(st.st_mode)) return FileKind::Link;
    return FileKind::Other;
}

inline FileInfo FileInfoOf(const struct stat& st) {
    FileInfo info;
    info.kind = FileKindOf(st);
    info.size = static_cast<std::int64_t>(st.st_size);
    info.id = FileIdOf(st);
    info.modified = {static_cast<std::int64_t>(st.st_mtim.tv_sec),
                     static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
    // Drops the type bits, which kind already holds: 0100644 becomes 0644.
    info.mode = static_cast<FileMode>(st.st_mode & 07777);
    return info;
}

} // namespace parvex
