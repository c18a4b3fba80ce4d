#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace parvex {

// A failed read or write of a stored value; the text names the value as the registry
// class of the original platform did, code keeps the system's reason (0 when none).
class ESettingsError : public std::runtime_error {
  public:
    ESettingsError(const std::string& text, int code) : std::runtime_error(text), code(code) {}
    int code;
};

// The per-user settings store with an open key, as the registry class of the original platform
// had; where and how the values are kept is the platform's (SettingsValues.h): on Windows the
// registry below HKEY_CURRENT_USER, elsewhere a folder per key under the configuration root
// ("Company/Program" nested folders) and a file per value. Nothing here interprets the bytes
// stored.
class SettingsStore {
  public:
    // Uses the user's own root.
    SettingsStore();
    // Uses the given root instead, so that tests and tools can point it anywhere.
    explicit SettingsStore(std::string root);

    // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; on Windows the empty
    // root, HKEY_CURRENT_USER itself.
    static std::string DefaultRoot();

    const std::string& Root() const { return root_; }
    bool KeyExists(const std::string& key) const;
    // Opens an existing key; false when it does not exist.
    bool OpenKeyReadOnly(const std::string& key);
    // Opens a key for writing, creating it (and a missing root) when canCreate is set.
    bool OpenKey(const std::string& key, bool canCreate);
    void CloseKey() { key_.clear(); }
    bool HasCurrentKey() const { return !key_.empty(); }

    // True when the open key holds an entry of that name, whatever it is.
    bool ValueExists(const std::string& name) const;
    // Copies the value over the start of buffer and returns the bytes copied; a missing
    // value copies nothing. A value of another kind (a folder; a registry text or 32-bit
    // number) or one longer than size raises
    // "Invalid data type for '<name>'", and the buffer is left untouched then.
    std::size_t ReadBinaryData(const std::string& name, void* buffer, std::size_t size);
    // Replaces the value as a whole or not at all; a failure raises
    // "Failed to set data for '<name>'".
    void WriteBinaryData(const std::string& name, const void* buffer, std::size_t size);

  private:
    std::string root_;
    // The open key's name; empty when none is open.
    std::string key_;
};

} // namespace parvex
