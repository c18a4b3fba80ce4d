#pragma once

#include "PathStyle.h"

#include <cstdint>
#include <string>

namespace parvex {

// The description of one typed path: its parts, whether it exists, whether it is a folder,
// and its size. One look-up per parse; holds no handle.
struct PathInfo {
    // fullPath keeps at most this many bytes of the typed path (never splitting a UTF-8
    // sequence); an existing folder may then get one '/' more.
    static constexpr std::size_t kMaxPath = 518;
    // The split into parts sees the whole of fullPath: Linux finds paths longer than the
    // old 260-byte split, and a split of their first bytes would name another file.
    static constexpr std::size_t kMaxSplit = kMaxPath + 1;
    // The entry's own name keeps at most this many bytes.
    static constexpr std::size_t kMaxFileName = 259;

    // What the look-up found; all zero when nothing was found.
    struct FindData {
        std::uint32_t fileAttributes = 0; // 0x10 for a folder
        std::uint32_t fileSizeHigh = 0;
        std::uint32_t fileSizeLow = 0;
        std::string fileName; // the entry's own name
    };
    static constexpr std::uint32_t kAttrDirectory = 0x10;
    static constexpr std::uint32_t kAttrNormal = 0x80;
    // There are no drive roots on Linux, so every drive text is one without a root.
    static constexpr std::uint32_t kDriveNoRootDir = 1;

    // The parts a path splits into, by the rules of either system's paths.
    struct Parts {
        std::string drive;
        std::string folder;
        std::string name;
        std::string extension;
    };
    static Parts SplitPath(const std::string& fullPath, PathStyle style = kNativePathStyle);

    std::string drive; // always empty on Linux
    std::string folder;
    std::string name;
    std::string extension;
    std::string fullPath;
    std::string nameExt;
    std::string driveFolder;
    bool isFolder = false;
    bool exists = false;
    std::int32_t length = 0;
    std::uint32_t driveType = 0;
    FindData findData;

    PathInfo();
    explicit PathInfo(const char* path);
    explicit PathInfo(const std::string& path) : PathInfo(path.c_str()) {}

    void Parse(const char* path);
    void Parse(const std::string& path) { Parse(path.c_str()); }
    void TestExistence();
    void ChangeExtension(const char* extension);
    std::int64_t RefreshSize();

  private:
    void Split();
};

} // namespace parvex
