#include "SettingsStore.h"

#include "FileStream.h"
#include "PublishFile.h"
#include "SmallFile.h"
#include "SysUtils.h"

#include <cerrno>
#include <utility>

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

ESettingsError InvalidDataType(const std::string& name) {
    return ESettingsError("Invalid data type for '" + name + "'", 0);
}
ESettingsError GetDataFailed(const std::string& name, int code) {
    return ESettingsError("Failed to get data for '" + name + "'", code);
}
ESettingsError SetDataFailed(const std::string& name, int code) {
    return ESettingsError("Failed to set data for '" + name + "'", code);
}

} // namespace

SettingsStore::SettingsStore() : root_(DefaultRoot()) {}

SettingsStore::SettingsStore(std::string root) : root_(std::move(root)) {}

std::string SettingsStore::DefaultRoot() {
    return UserConfigFolder(HomeFolder());
}

bool SettingsStore::KeyExists(const std::string& key) const {
    return !root_.empty() && IsKeyPath(key) && DirectoryExists(root_ + "/" + key);
}

bool SettingsStore::OpenKeyReadOnly(const std::string& key) {
    CloseKey();
    if (!KeyExists(key)) return false;
    keyPath_ = root_ + "/" + key;
    return true;
}

bool SettingsStore::OpenKey(const std::string& key, bool canCreate) {
    CloseKey();
    if (root_.empty() || !IsKeyPath(key)) return false;
    std::string path = root_ + "/" + key;
    if (canCreate && !ForceDirectories(path)) return false;
    if (!DirectoryExists(path)) return false;
    keyPath_ = path;
    return true;
}

std::string SettingsStore::ValuePath(const std::string& name) const {
    if (keyPath_.empty() || !IsPlainName(name)) return {};
    return keyPath_ + "/" + name;
}

bool SettingsStore::ValueExists(const std::string& name) const {
    return EntryExists(ValuePath(name));
}

std::size_t SettingsStore::ReadBinaryData(const std::string& name, void* buffer, std::size_t size) {
    std::string path = ValuePath(name);
    if (path.empty()) return 0;
    SmallFileResult read = ReadSmallFile(path, buffer, size);
    switch (read.status) {
    case SmallFileRead::Done:
        break;
    case SmallFileRead::Missing:
        return 0;
    case SmallFileRead::NotRegular:
    case SmallFileRead::TooLarge:
        throw InvalidDataType(name);
    case SmallFileRead::Failed:
        throw GetDataFailed(name, read.code);
    }
    return read.size;
}

void SettingsStore::WriteBinaryData(const std::string& name, const void* buffer, std::size_t size) {
    std::string path = ValuePath(name);
    if (path.empty()) throw SetDataFailed(name, EINVAL);
    // Published as every new file is, so that a crash or a full disk leaves either the old
    // value or the new one, never a torn one; private to the user, as the folder is.
    try {
        PublishBytes(path, buffer, size, 0600, PublishFile::Replace::Any);
    } catch (const FileError& e) {
        throw SetDataFailed(name, e.code);
    }
}

} // namespace parvex
