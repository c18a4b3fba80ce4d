#include "Settings.h"

#include "Getsysmsg.h"
#include "SettingsStore.h"
#include "SysUtils.h"

#include "StoredOptions.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string_view>
#include <vector>

namespace parvex {

namespace {

// The record is four reserved bytes, two folder fields and four 4-byte integers without gaps. The
// assertion stops the build when these offsets and kSize no longer agree.
constexpr std::size_t kReservedAt = 0;
constexpr std::size_t kSourceDirAt = 4;
constexpr std::size_t kTargetDirAt = kSourceDirAt + TSettings::kFolderSize;
constexpr std::size_t kPlacementAt = kTargetDirAt + TSettings::kFolderSize;
static_assert(kPlacementAt + 4 * 4 == TSettings::kSize);

// Writes the lowest byte first whatever the machine's own order, so 0x0102 is stored as 02 01 00
// 00.
void PutUint32(TSettings::Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetUint32(const TSettings::Bytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t{bytes[at + i]} << (8 * i);
    return value;
}

// Negative positions go through the unsigned form and back: -1 is stored as FF FF FF FF and
// GetInt32 returns -1.
void PutInt32(TSettings::Bytes& bytes, std::size_t at, std::int32_t value) {
    PutUint32(bytes, at, static_cast<std::uint32_t>(value));
}

std::int32_t GetInt32(const TSettings::Bytes& bytes, std::size_t at) {
    return static_cast<std::int32_t>(GetUint32(bytes, at));
}

std::string ExistingOrDocuments(const std::string& folder) {
    return DirectoryExists(folder) ? folder : GetPersonalFolder();
}

// Closes the key on every way out, as releasing the registry object did.
class KeyCloser {
  public:
    explicit KeyCloser(SettingsStore& store) : store_(store) {}
    ~KeyCloser() { store_.CloseKey(); }
    KeyCloser(const KeyCloser&) = delete;
    KeyCloser& operator=(const KeyCloser&) = delete;

  private:
    SettingsStore& store_;
};

} // namespace

TSettings::Bytes TSettings::ToBytes() const {
    Bytes bytes{};
    PutUint32(bytes, kReservedAt, reserved);
    std::memcpy(bytes.data() + kSourceDirAt, sourceDir.data(), kFolderSize);
    std::memcpy(bytes.data() + kTargetDirAt, targetDir.data(), kFolderSize);
    PutInt32(bytes, kPlacementAt, window.left);
    PutInt32(bytes, kPlacementAt + 4, window.top);
    PutInt32(bytes, kPlacementAt + 8, window.width);
    PutInt32(bytes, kPlacementAt + 12, window.height);
    return bytes;
}

// Starts from the current fields as bytes, so short data replaces only the front of the record:
// with a count of 4 only reserved changes. Bytes beyond kSize are ignored.
void TSettings::Overlay(const std::uint8_t* data, std::size_t count) {
    Bytes bytes = ToBytes();
    std::memcpy(bytes.data(), data, std::min(count, kSize));
    reserved = GetUint32(bytes, kReservedAt);
    std::memcpy(sourceDir.data(), bytes.data() + kSourceDirAt, kFolderSize);
    std::memcpy(targetDir.data(), bytes.data() + kTargetDirAt, kFolderSize);
    window.left = GetInt32(bytes, kPlacementAt);
    window.top = GetInt32(bytes, kPlacementAt + 4);
    window.width = GetInt32(bytes, kPlacementAt + 8);
    window.height = GetInt32(bytes, kPlacementAt + 12);
}

std::string TSettings::FolderText(const std::array<char, kFolderSize>& field) {
    // A field filled to its last byte without a null gives end(), so the text stays within the
    // array.
    auto end = std::find(field.begin(), field.end(), '\0');
    return std::string(field.begin(), end);
}

void TSettings::StoreFolder(std::array<char, kFolderSize>& field, const std::string& folder) {
    // One byte is held back for the terminating null, and the cut doesn't split a UTF-8 character.
    std::string cut = CutUtf8(folder, kFolderSize - 1);
    field.fill('\0');
    std::memcpy(field.data(), cut.data(), cut.size());
}

namespace {

// More than any value this program writes.
constexpr std::size_t kMaxCopiedValue = 4096;

// Has a side effect its callers use: when it returns true, key is left as the store's open key.
bool KeyHoldsValue(SettingsStore& store, const char* key, const std::string& name) {
    return store.OpenKeyReadOnly(key) && store.ValueExists(name);
}

// A value already in the new key is newer than the old key's.
void CopyValue(SettingsStore& store, const std::string& name) {
    // The order matters: the second test runs last and leaves the old key open, so the read below
    // takes the old value. OpenKey then switches the store to the new key for the write.
    if (KeyHoldsValue(store, kSettingsKey, name) || !KeyHoldsValue(store, kOldSettingsKey, name))
        return;
    std::vector<char> bytes(kMaxCopiedValue);
    bytes.resize(store.ReadBinaryData(name, bytes.data(), bytes.size()));
    if (store.OpenKey(kSettingsKey, true)) store.WriteBinaryData(name, bytes.data(), bytes.size());
}

} // namespace

// Until the new key holds a record, the old key's values are what the user last saved.
void AdoptOldSettings(SettingsStore& store) noexcept {
    // Where the key kept its name, there is nothing to adopt.
    if (std::string_view(kSettingsKey) == kOldSettingsKey) return;
    KeyCloser closer(store);
    try {
        if (KeyHoldsValue(store, kSettingsKey, kSettingsValue) || !store.KeyExists(kOldSettingsKey))
            return;
    } catch (...) {
        return;
    }
    for (const char* name : {kOptionsValue, kSettingsValue}) {
        try {
            CopyValue(store, name);
        } catch (...) {
            // Left in the old key, which stays as it was; the next start tries again.
        }
    }
}

SettingsReadResult ReadSettings(SettingsStore& store) noexcept {
    SettingsReadResult result;
    try {
        KeyCloser closer(store);
        TSettings settings;
        // The options are saved as soon as they change, on a first start too; only the
        // record says that the program was closed before.
        if (!store.OpenKeyReadOnly(kSettingsKey) || !store.ValueExists(kSettingsValue)) {
            result.firstStart = true;
            return result;
        }
        TSettings::Bytes bytes{};
        // A shorter value fills only part of bytes, and Overlay is given the count so that the
        // other fields keep their defaults. A longer one raises and ends in the error text.
        std::size_t got = store.ReadBinaryData(kSettingsValue, bytes.data(), bytes.size());
        settings.Overlay(bytes.data(), got);
        // A remembered folder that has since been removed, or an empty one, is replaced by the
        // result of GetPersonalFolder.
        result.lastSourceDir = ExistingOrDocuments(TSettings::FolderText(settings.sourceDir));
        result.lastTargetDir = ExistingOrDocuments(TSettings::FolderText(settings.targetDir));
        result.placement = settings.window;
    } catch (const std::exception& e) {
        // Nothing half-read is applied: the window keeps its design placement and no folder.
        result = SettingsReadResult{};
        result.error = e.what();
    } catch (...) {
        result = SettingsReadResult{};
        result.error = std::string("Failed to get data for '") + kSettingsValue + "'";
    }
    return result;
}

std::string WriteSettings(SettingsStore& store, const std::string& lastSourceDir,
                          const std::string& lastTargetDir,
                          const WindowPlacement& placement) noexcept {
    try {
        KeyCloser closer(store);
        // Built afresh rather than read back first, so reserved is written with its default and
        // not with what the store held.
        TSettings settings;
        if (!store.OpenKey(kSettingsKey, true)) return {};
        TSettings::StoreFolder(settings.sourceDir, lastSourceDir);
        TSettings::StoreFolder(settings.targetDir, lastTargetDir);
        settings.window = placement;
        TSettings::Bytes bytes = settings.ToBytes();
        store.WriteBinaryData(kSettingsValue, bytes.data(), bytes.size());
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return std::string("Failed to set data for '") + kSettingsValue + "'";
    }
    return {};
}

} // namespace parvex
