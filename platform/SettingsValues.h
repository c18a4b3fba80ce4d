#pragma once

#include <cstddef>
#include <string>

namespace parvex {

// The per-user store that settings live in; nothing here interprets the bytes stored. A key is
// a path of names joined by '/' below a root. On Windows that is the registry: a root is a key
// path below HKEY_CURRENT_USER (empty: HKEY_CURRENT_USER itself), a key a registry key, a value
// a registry value. Elsewhere a root is a folder, a key nested folders below it and a value a
// file in the key's folder.

// The root that holds the user's own settings.
std::string DefaultSettingsRoot();

bool SettingsKeyExists(const std::string& root, const std::string& key);
// Makes the key and whatever of the root is missing; false when that fails or the name is none.
bool CreateSettingsKey(const std::string& root, const std::string& key);
// True when the key holds a value of that name, whatever it holds.
bool SettingsValueExists(const std::string& root, const std::string& key, const std::string& name);

enum class SettingsValueRead { Done, Missing, WrongType, Failed };

struct SettingsValueResult {
    SettingsValueRead status = SettingsValueRead::Failed;
    std::size_t size = 0; // the bytes copied (Done)
    int code = 0;         // the system's reason (Failed)
};

// Copies the value over the start of buffer when it holds at most size bytes of a kind the
// store keeps bytes in. WrongType, the buffer untouched, for a longer value or one of another
// kind: a registry text or 32-bit number, a folder. Missing for no value, or a name that is
// none.
SettingsValueResult ReadSettingsValue(const std::string& root, const std::string& key,
                                      const std::string& name, void* buffer, std::size_t size);
// Stores the bytes as the value, replacing it as a whole or not at all: 0, or the system's
// reason.
int WriteSettingsValue(const std::string& root, const std::string& key, const std::string& name,
                       const void* buffer, std::size_t size);

} // namespace parvex
