#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>

namespace parvex {

// A file's identity: two names lead to the same file (hard or symbolic links) exactly when
// both fields agree. What the fields hold is the platform's own (a device and an inode
// number here); only equality means anything.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t node = 0;
    bool operator==(const FileId&) const = default;
};

struct FileIdHash {
    std::size_t operator()(const FileId& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.node) * 31 + std::hash<std::uint64_t>{}(id.device);
    }
};

using FileIdSet = std::unordered_set<FileId, FileIdHash>;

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
