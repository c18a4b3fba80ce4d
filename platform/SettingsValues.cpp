#include "SettingsValues.h"

#include "FileStream.h"
#include "PublishFile.h"
#include "SmallFile.h"
#include "SysUtils.h"

#include <cerrno>

namespace parvex {

namespace {

// Value names become single path components, so nothing may climb out of the root.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A key is a path of plain names below the root, as a registry path's parts are.
bool IsKeyPath(const std::string& key) {
    std::size_t at = 0;
    for (std::size_t slash; (slash = key.find('/', at)) != std::string::npos; at = slash + 1)
        if (!IsPlainName(key.substr(at, slash - at))) return false;
    return IsPlainName(key.substr(at));
}

// The key's folder; empty when the root or the key is none.
std::string KeyFolder(const std::string& root, const std::string& key) {
    if (root.empty() || !IsKeyPath(key)) return {};
    return root + "/" + key;
}

std::string ValueFile(const std::string& root, const std::string& key, const std::string& name) {
    std::string folder = KeyFolder(root, key);
    if (folder.empty() || !IsPlainName(name)) return {};
    return folder + "/" + name;
}

} // namespace

std::string DefaultSettingsRoot() {
    return UserConfigFolder(HomeFolder());
}

bool SettingsKeyExists(const std::string& root, const std::string& key) {
    std::string folder = KeyFolder(root, key);
    return !folder.empty() && DirectoryExists(folder);
}

bool CreateSettingsKey(const std::string& root, const std::string& key) {
    std::string folder = KeyFolder(root, key);
    return !folder.empty() && ForceDirectories(folder) && DirectoryExists(folder);
}

bool SettingsValueExists(const std::string& root, const std::string& key, const std::string& name) {
    return EntryExists(ValueFile(root, key, name));
}

SettingsValueResult ReadSettingsValue(const std::string& root, const std::string& key,
                                      const std::string& name, void* buffer, std::size_t size) {
    SettingsValueResult result;
    std::string path = ValueFile(root, key, name);
    if (path.empty()) {
        result.status = SettingsValueRead::Missing;
        return result;
    }
    SmallFileResult read = ReadSmallFile(path, buffer, size);
    switch (read.status) {
    case SmallFileRead::Done:
        result.status = SettingsValueRead::Done;
        result.size = read.size;
        break;
    case SmallFileRead::Missing:
        result.status = SettingsValueRead::Missing;
        break;
    case SmallFileRead::NotRegular:
    case SmallFileRead::TooLarge:
        result.status = SettingsValueRead::WrongType;
        break;
    case SmallFileRead::Failed:
        result.status = SettingsValueRead::Failed;
        result.code = read.code;
        break;
    }
    return result;
}

int WriteSettingsValue(const std::string& root, const std::string& key, const std::string& name,
                       const void* buffer, std::size_t size) {
    std::string path = ValueFile(root, key, name);
    if (path.empty()) return EINVAL;
    // Published as every new file is, so that a crash or a full disk leaves either the old
    // value or the new one, never a torn one; private to the user, as the folder is.
    try {
        PublishBytes(path, buffer, size, 0600, PublishFile::Replace::Any);
    } catch (const FileError& e) {
        return e.code;
    }
    return 0;
}

} // namespace parvex
