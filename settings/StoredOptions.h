#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace parvex {

class SettingsStore;

// Choices kept from one run to the next beside the 532-byte "Settings" record, in a value of
// their own so that the record keeps its layout. The checksum file and the join script start
// out on; the recovery files start off, since they add slices' worth of bytes to a set.
struct StoredOptions {
    bool checksumFile = true;
    bool joinScript = true;
    bool recoveryFiles = false;
    // How many lost slices the recovery files rebuild: one of kRecoveryChoices.
    std::uint32_t recoveryBlocks = 1;
    bool operator==(const StoredOptions&) const = default;
};

inline constexpr const char* kOptionsValue = "Options";
inline constexpr std::uint32_t kRecoveryChoices[] = {1, 2, 3, 5};

// The value's text: one "name=0" or "name=1" line per option, "recoveryBlocks=N" for the count.
std::string FormatStoredOptions(const StoredOptions& options);
// Each option at most once; a missing one keeps its default (a value written before that
// option existed) and an unknown name is passed over (a newer version's option). A line of
// another form makes the whole text no value at all.
std::optional<StoredOptions> ParseStoredOptions(const std::string& text);

// The options stored under key; a missing key or value, or one that cannot be read or is not
// exactly what FormatStoredOptions writes, gives the defaults.
StoredOptions ReadStoredOptions(SettingsStore& store, const std::string& key) noexcept;
// Creates the key when missing; false when the value could not be written (the old value
// then stands).
bool WriteStoredOptions(SettingsStore& store, const std::string& key,
                        const StoredOptions& options) noexcept;

} // namespace parvex
