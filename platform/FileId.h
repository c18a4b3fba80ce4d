#pragma once

#include <cstddef>
#include <functional>
#include <sys/stat.h>
#include <unordered_set>

namespace parvex {

// A file's identity: two names lead to the same file (hard or symbolic links) exactly when
// their device and inode agree.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};

struct FileIdHash {
    std::size_t operator()(const FileId& id) const noexcept {
        return std::hash<ino_t>{}(id.inode) * 31 + std::hash<dev_t>{}(id.device);
    }
};

using FileIdSet = std::unordered_set<FileId, FileIdHash>;

inline FileId FileIdOf(const struct stat& st) {
    return {st.st_dev, st.st_ino};
}

// What a check found at a name, before the user was asked or anything was written: nothing
// (absent), or the entry with this identity. FileStream::Create acts only on exactly that.
struct ExpectedFile {
    bool exists = false;
    FileId id{};

    static ExpectedFile Absent() { return {}; }
    static ExpectedFile Existing(FileId id) { return {true, id}; }
    bool operator==(const ExpectedFile&) const = default;
};

} // namespace parvex
