#pragma once

#include "FileLookup.h"

#include <functional>
#include <string>
#include <strings.h>
#include <sys/stat.h>

namespace parvex::test {

// The look-up of a FAT stick, played on a folder of any file system: a name is found in any
// case, and each spelling other than the one on disk reports an inode number of its own, as
// FAT's may. Installed for the life of the object.
class FakeCaseFolder : public FileLookup {
  public:
    static constexpr long kMsdosType = 0x4d44;

    explicit FakeCaseFolder(long fileSystemType = kMsdosType) : type_(fileSystemType) {
        SetLookup(this);
    }
    ~FakeCaseFolder() override { SetLookup(nullptr); }
    FakeCaseFolder(const FakeCaseFolder&) = delete;
    FakeCaseFolder& operator=(const FakeCaseFolder&) = delete;

    int Lstat(const std::string& path, FileInfo& info) const override {
        std::string onDisk = OnDisk(path);
        if (int code = FileLookup::Lstat(onDisk, info)) return code;
        if (onDisk != path) info.id.node ^= std::hash<std::string>{}(path) | 1;
        return 0;
    }
    long FileSystemType(const std::string&) const override { return type_; }
    bool CaseFoldFlag(const std::string&) const override { return false; }
    int WriteAccess(const std::string& path) const override {
        return FileLookup::WriteAccess(OnDisk(path));
    }

  private:
    // The spelling on disk of the entry that path names in any case, or path itself.
    std::string OnDisk(const std::string& path) const {
        std::string folder = LookupFolder(path);
        std::string name = path.substr(path.rfind('/') + 1);
        auto names = List(folder);
        if (!names) return path;
        for (const std::string& entry : *names)
            if (entry == name) return path;
        for (const std::string& entry : *names)
            if (::strcasecmp(entry.c_str(), name.c_str()) == 0) return folder + "/" + entry;
        return path;
    }

    long type_;
};

} // namespace parvex::test
