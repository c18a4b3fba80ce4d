#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace parvex {

class SettingsStore;

// Where earlier versions kept the same values: the registry path as one literal name.
inline constexpr const char* kOldSettingsKey = "HKEY_CURRENT_USERSoftwareMorrowfenParvex";
#ifdef _WIN32
// The registry keeps the key as it always had it: that one literal name directly below
// HKEY_CURRENT_USER, not the path Software, Morrowfen, Parvex.
inline constexpr const char* kSettingsKey = kOldSettingsKey;
#else
// The registry path's parts as nested folders, as Qt programs lay out theirs.
inline constexpr const char* kSettingsKey = "Morrowfen/Parvex";
#endif
inline constexpr const char* kSettingsValue = "Settings";

// Outer edges of the main window, frame included.
struct WindowPlacement {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 500;
    std::int32_t height = 500;
    bool operator==(const WindowPlacement&) const = default;
};

// The stored record. Its 532-byte little-endian form is what earlier runs wrote, so it is
// built byte by byte instead of relying on the in-memory layout.
class TSettings {
  public:
    static constexpr std::size_t kSize = 532;
    static constexpr std::size_t kFolderSize = 256;
    using Bytes = std::array<std::uint8_t, kSize>;

    TSettings() = default;
    TSettings(const TSettings&) = default;
    TSettings& operator=(const TSettings&) = default;
    virtual ~TSettings() = default;

    std::uint32_t reserved = 0;
    std::array<char, kFolderSize> sourceDir{};
    std::array<char, kFolderSize> targetDir{};
    WindowPlacement window;

    Bytes ToBytes() const;
    // Copies count bytes over the start of the stored form; fields they do not reach keep
    // their values.
    void Overlay(const std::uint8_t* data, std::size_t count);

    // The text up to the first zero byte, never past the field.
    static std::string FolderText(const std::array<char, kFolderSize>& field);
    // At most 255 bytes, cut on a character boundary, then zeros to the end of the field.
    static void StoreFolder(std::array<char, kFolderSize>& field, const std::string& folder);
};

// Copies the values of the old key that the new one lacks while the new one holds no record,
// so that nobody loses their settings; the old key stays as it was. Once the window has been
// closed, the new key holds the record and the old one is never read again. A value that
// cannot be copied is left behind silently.
void AdoptOldSettings(SettingsStore& store) noexcept;

struct SettingsReadResult {
    // No settings record yet (the key may hold other values, such as the options): the
    // caller shows the licence page and restores nothing.
    bool firstStart = false;
    // A stored value that cannot be read; the caller shows it and restores nothing.
    std::string error;
    std::string lastSourceDir;
    std::string lastTargetDir;
    // Set only when the record was read.
    std::optional<WindowPlacement> placement;
};

// What the main window restores before it first shows. Folders that no longer exist come
// back as the documents folder.
SettingsReadResult ReadSettings(SettingsStore& store) noexcept;

// Saves the folders and the placement; returns the error text to show when the value could
// not be written (the window then stays open), else the empty text. A key that cannot be
// created saves nothing and reports nothing.
std::string WriteSettings(SettingsStore& store, const std::string& lastSourceDir,
                          const std::string& lastTargetDir,
                          const WindowPlacement& placement) noexcept;

} // namespace parvex
