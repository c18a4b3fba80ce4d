#include "SettingsValues.h"

#include "Utf16.h"
#include "WinCommon.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace parvex {

namespace {

// A key's parts and a value's name are single registry names: '\' would reach into another
// key, and the empty name is the key's default value.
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

// The key's path below HKEY_CURRENT_USER; none for a name that is no key.
std::optional<std::wstring> KeyPath(const std::string& root, const std::string& key) {
    if (!IsKeyPath(key)) return std::nullopt;
    std::string path = root.empty() ? key : root + "/" + key;
    for (char& c : path)
        if (c == '/') c = '\\';
    return win::Utf8ToUtf16(path);
}

std::optional<std::wstring> ValueName(const std::string& name) {
    if (!IsPlainName(name)) return std::nullopt;
    return win::Utf8ToUtf16(name);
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

// Read access first, then ever narrower query rights, so that a key whose owner granted only
// those still opens; the status of the last try when none does.
LSTATUS OpenForReading(const std::wstring& path, KeyHandle& key) {
    LSTATUS status = ERROR_FILE_NOT_FOUND;
    for (REGSAM access :
         {REGSAM{KEY_READ}, REGSAM{STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS},
          REGSAM{KEY_QUERY_VALUE}}) {
        status = ::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, key.Out());
        if (status == ERROR_SUCCESS) return status;
    }
    return status;
}

// The types whose bytes are not what a binary read may take: texts and the 32-bit number.
bool IsTextOrNumber(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_DWORD;
}

} // namespace

std::string DefaultSettingsRoot() {
    return {};
}

bool SettingsKeyExists(const std::string& root, const std::string& key) {
    std::optional<std::wstring> path = KeyPath(root, key);
    KeyHandle opened;
    return path && OpenForReading(*path, opened) == ERROR_SUCCESS;
}

bool CreateSettingsKey(const std::string& root, const std::string& key) {
    std::optional<std::wstring> path = KeyPath(root, key);
    KeyHandle created;
    return path &&
           ::RegCreateKeyExW(HKEY_CURRENT_USER, path->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_WRITE, nullptr, created.Out(), nullptr) == ERROR_SUCCESS;
}

bool SettingsValueExists(const std::string& root, const std::string& key, const std::string& name) {
    std::optional<std::wstring> path = KeyPath(root, key);
    std::optional<std::wstring> value = ValueName(name);
    KeyHandle opened;
    return path && value && OpenForReading(*path, opened) == ERROR_SUCCESS &&
           ::RegQueryValueExW(opened.Get(), value->c_str(), nullptr, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
}

SettingsValueResult ReadSettingsValue(const std::string& root, const std::string& key,
                                      const std::string& name, void* buffer, std::size_t size) {
    SettingsValueResult result;
    std::optional<std::wstring> path = KeyPath(root, key);
    std::optional<std::wstring> value = ValueName(name);
    KeyHandle opened;
    LSTATUS status = ERROR_FILE_NOT_FOUND;
    if (path && value) status = OpenForReading(*path, opened);
    if (status == ERROR_FILE_NOT_FOUND) {
        result.status = SettingsValueRead::Missing;
        return result;
    }
    if (status != ERROR_SUCCESS) {
        result.code = win::CodeOf(static_cast<DWORD>(status));
        return result;
    }
    // One byte more than the buffer takes tells a value that is too long, even one that grew
    // since its size was asked.
    std::vector<BYTE> bytes(size + 1);
    DWORD type = REG_NONE;
    DWORD got = static_cast<DWORD>(bytes.size());
    status = ::RegQueryValueExW(opened.Get(), value->c_str(), nullptr, &type, bytes.data(), &got);
    if (status == ERROR_FILE_NOT_FOUND) {
        result.status = SettingsValueRead::Missing;
    } else if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && got > size)) {
        result.status = SettingsValueRead::WrongType;
    } else if (status != ERROR_SUCCESS) {
        result.code = win::CodeOf(static_cast<DWORD>(status));
    } else if (IsTextOrNumber(type)) {
        result.status = SettingsValueRead::WrongType;
    } else {
        if (got > 0) std::memcpy(buffer, bytes.data(), got);
        result.status = SettingsValueRead::Done;
        result.size = got;
    }
    return result;
}

// The registry replaces a value as a whole or not at all.
int WriteSettingsValue(const std::string& root, const std::string& key, const std::string& name,
                       const void* buffer, std::size_t size) {
    std::optional<std::wstring> path = KeyPath(root, key);
    std::optional<std::wstring> value = ValueName(name);
    if (!path || !value) return EINVAL;
    if (size > 0xFFFFFFFFu) return EFBIG;
    KeyHandle opened;
    LSTATUS status =
        ::RegOpenKeyExW(HKEY_CURRENT_USER, path->c_str(), 0, KEY_SET_VALUE, opened.Out());
    if (status == ERROR_SUCCESS)
        status = ::RegSetValueExW(opened.Get(), value->c_str(), 0, REG_BINARY,
                                  static_cast<const BYTE*>(buffer), static_cast<DWORD>(size));
    return win::CodeOf(static_cast<DWORD>(status));
}

} // namespace parvex
