#pragma once

#include <optional>
#include <string>

namespace parvex {

class SettingsStore;

// Choices kept from one run to the next beside the 532-byte "Settings" record, in a value of
// their own so that the record keeps its layout. Every option starts out on.
struct StoredOptions {
    bool checksumFile = true;
    bool joinScript = true;
    bool operator==(const StoredOptions&) const = default;
};

inline constexpr const char* kOptionsValue = "Options";

// The value's text: one "name=0" or "name=1" line per option.
std::string FormatStoredOptions(const StoredOptions& options);
// Every option exactly once, nothing else; anything other is no value at all.
std::optional<StoredOptions> ParseStoredOptions(const std::string& text);

// The options stored under key; a missing key or value, or one that cannot be read or is not
// exactly what FormatStoredOptions writes, gives the defaults.
StoredOptions ReadStoredOptions(SettingsStore& store, const std::string& key) noexcept;
// Creates the key when missing; false when the value could not be written (the old value
// then stands).
bool WriteStoredOptions(SettingsStore& store, const std::string& key,
                        const StoredOptions& options) noexcept;

} // namespace parvex
