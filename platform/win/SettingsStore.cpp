#include "SettingsStore.h"

#include "Utf16.h"
#include "WinCommon.h"

#include <cstring>
#include <utility>
#include <vector>

namespace parvex {

namespace {

// A key's parts are registry key names: none empty, none a separator of its own.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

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

// The registry path below HKEY_CURRENT_USER of a key under the root.
std::optional<std::wstring> RegistryPath(const std::string& root, const std::string& key) {
    std::string path = root.empty() ? key : root + "\\" + key;
    for (char& c : path)
        if (c == '/') c = '\\';
    return win::Utf8ToUtf16(path);
}

class KeyHandle {
  public:
    KeyHandle() = default;
    ~KeyHandle() {
        if (key_) ::RegCloseKey(key_);
    }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    HKEY* Out() { return &key_; }
    HKEY Get() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

LSTATUS OpenRegistryKey(const std::string& path, REGSAM access, KeyHandle& key) {
    std::optional<std::wstring> wide = win::Utf8ToUtf16(path);
    if (!wide) return ERROR_NO_UNICODE_TRANSLATION;
    return ::RegOpenKeyExW(HKEY_CURRENT_USER, wide->c_str(), 0, access, key.Out());
}

} // namespace

// The registry keys sit directly below HKEY_CURRENT_USER, as the program has always kept them.
SettingsStore::SettingsStore() : root_(DefaultRoot()) {}

// A root here is a registry path below HKEY_CURRENT_USER ("Software\Tests"), so that tests
// and tools can keep their values apart.
SettingsStore::SettingsStore(std::string root) : root_(std::move(root)) {}

std::string SettingsStore::DefaultRoot() {
    return {};
}

bool SettingsStore::KeyExists(const std::string& key) const {
    if (!IsKeyPath(key)) return false;
    std::optional<std::wstring> path = RegistryPath(root_, key);
    if (!path) return false;
    HKEY found = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path->c_str(), 0, KEY_READ, &found) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(found);
    return true;
}

bool SettingsStore::OpenKeyReadOnly(const std::string& key) {
    CloseKey();
    if (!KeyExists(key)) return false;
    keyPath_ = win::Utf16ToUtf8(*RegistryPath(root_, key)).value_or(std::string{});
    return !keyPath_.empty();
}

bool SettingsStore::OpenKey(const std::string& key, bool canCreate) {
    CloseKey();
    if (!IsKeyPath(key)) return false;
    std::optional<std::wstring> path = RegistryPath(root_, key);
    if (!path) return false;
    HKEY opened = nullptr;
    LSTATUS status = canCreate ? ::RegCreateKeyExW(HKEY_CURRENT_USER, path->c_str(), 0, nullptr, 0,
                                                   KEY_READ | KEY_WRITE, nullptr, &opened, nullptr)
                               : ::RegOpenKeyExW(HKEY_CURRENT_USER, path->c_str(), 0,
                                                 KEY_READ | KEY_WRITE, &opened);
    if (status != ERROR_SUCCESS) return false;
    ::RegCloseKey(opened);
    keyPath_ = win::Utf16ToUtf8(*path).value_or(std::string{});
    return !keyPath_.empty();
}

std::string SettingsStore::ValuePath(const std::string& name) const {
    if (keyPath_.empty() || name.empty()) return {};
    return name;
}

bool SettingsStore::ValueExists(const std::string& name) const {
    std::optional<std::wstring> wide = win::Utf8ToUtf16(ValuePath(name));
    KeyHandle key;
    if (!wide || wide->empty() || OpenRegistryKey(keyPath_, KEY_READ, key) != ERROR_SUCCESS)
        return false;
    return ::RegQueryValueExW(key.Get(), wide->c_str(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

std::size_t SettingsStore::ReadBinaryData(const std::string& name, void* buffer, std::size_t size) {
    std::optional<std::wstring> wide = win::Utf8ToUtf16(ValuePath(name));
    if (!wide || wide->empty()) return 0;
    KeyHandle key;
    LSTATUS status = OpenRegistryKey(keyPath_, KEY_READ, key);
    if (status == ERROR_FILE_NOT_FOUND) return 0;
    if (status != ERROR_SUCCESS) throw GetDataFailed(name, win::CodeOf(status));
    DWORD type = 0;
    // One byte more than fits tells a value that is too long.
    std::vector<BYTE> bytes(size + 1);
    DWORD got = static_cast<DWORD>(bytes.size());
    status = ::RegQueryValueExW(key.Get(), wide->c_str(), nullptr, &type, bytes.data(), &got);
    if (status == ERROR_FILE_NOT_FOUND) return 0;
    if (status == ERROR_MORE_DATA) throw InvalidDataType(name);
    if (status != ERROR_SUCCESS) throw GetDataFailed(name, win::CodeOf(status));
    if (type != REG_BINARY || got > size) throw InvalidDataType(name);
    if (got > 0) std::memcpy(buffer, bytes.data(), got);
    return got;
}

// The registry replaces a value as a whole or not at all.
void SettingsStore::WriteBinaryData(const std::string& name, const void* buffer, std::size_t size) {
    std::optional<std::wstring> wide = win::Utf8ToUtf16(ValuePath(name));
    if (!wide || wide->empty()) throw SetDataFailed(name, EINVAL);
    if (size > 0xFFFFFFFFu) throw SetDataFailed(name, EFBIG);
    KeyHandle key;
    LSTATUS status = OpenRegistryKey(keyPath_, KEY_WRITE, key);
    if (status == ERROR_SUCCESS)
        status = ::RegSetValueExW(key.Get(), wide->c_str(), 0, REG_BINARY,
                                  static_cast<const BYTE*>(buffer), static_cast<DWORD>(size));
    if (status != ERROR_SUCCESS) throw SetDataFailed(name, win::CodeOf(status));
}

} // namespace parvex
