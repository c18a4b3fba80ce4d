/*
 * Converts StoredOptions to lines of name=value text and back, and moves that text through a
 * SettingsStore. One table, kFields, drives both directions for the on/off options, while the
 * recovery count is handled apart. Parsing stops at the first bad line and drops everything read
 * so far, so the reader falls back to the defaults as a whole. Both store functions leave the key
 * closed, on failure too.
 */
#include "StoredOptions.h"

#include "SettingsStore.h"

#include <array>
#include <exception>
#include <utility>

namespace parvex {

namespace {

// Longer than any value this program writes; a longer one is not ours.
constexpr std::size_t kMaxValueSize = 256;

struct Field {
    const char* name;
    bool StoredOptions::*member;
};
// The order sets the order of the written lines and each option's slot in seen; parsing accepts
// the lines in any order.
constexpr std::array<Field, 3> kFields{{
    {"checksumFile", &StoredOptions::checksumFile},
    {"joinScript", &StoredOptions::joinScript},
    {"recoveryFiles", &StoredOptions::recoveryFiles},
}};
constexpr const char* kRecoveryBlocks = "recoveryBlocks";

const Field* FindField(const std::string& name) {
    for (const Field& field : kFields)
        if (name == field.name) return &field;
    return nullptr;
}

// Comparing with the exact decimal text refuses "4" as well as "02" or "+2".
std::optional<std::uint32_t> RecoveryChoice(const std::string& value) {
    for (std::uint32_t choice : kRecoveryChoices)
        if (value == std::to_string(choice)) return choice;
    return std::nullopt;
}

// One line; false when it is not of the form this program writes, or repeats one already seen.
bool TakeLine(const std::string& line, StoredOptions& options,
              std::array<bool, kFields.size() + 1>& seen) {
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    const std::string name = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (name == kRecoveryBlocks) {
        const auto choice = RecoveryChoice(value);
        // The count uses the slot after those of kFields. The exchange marks it and returns the
        // old mark, so a second line fails.
        if (!choice || std::exchange(seen[kFields.size()], true)) return false;
        options.recoveryBlocks = *choice;
        return true;
    }
    const Field* field = FindField(name);
    // Tested before the unknown name is passed over, so an unknown option with the value 7 still
    // spoils the whole text.
    if (value != "0" && value != "1") return false;
    // An option of a newer version: kept by it, passed over here.
    if (!field) return true;
    // FindField points into kFields, so the subtraction gives the index: 1 for joinScript.
    if (std::exchange(seen[static_cast<std::size_t>(field - kFields.data())], true)) return false;
    options.*(field->member) = value == "1";
    return true;
}

} // namespace

std::string FormatStoredOptions(const StoredOptions& options) {
    std::string text;
    for (const Field& field : kFields)
        text += std::string(field.name) + "=" + (options.*(field.member) ? "1" : "0") + "\n";
    // The number must be one of kRecoveryChoices, or ParseStoredOptions refuses the whole text
    // later.
    text += std::string(kRecoveryBlocks) + "=" + std::to_string(options.recoveryBlocks) + "\n";
    return text;
}

std::optional<StoredOptions> ParseStoredOptions(const std::string& text) {
    StoredOptions options;
    std::array<bool, kFields.size() + 1> seen{};
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without its newline is refused, so text cut off mid-line is not taken as
        // complete.
        if (end == std::string::npos) return std::nullopt;
        if (!TakeLine(text.substr(at, end - at), options, seen)) return std::nullopt;
        at = end + 1;
    }
    return options;
}

StoredOptions ReadStoredOptions(SettingsStore& store, const std::string& key) noexcept {
    try {
        if (!store.OpenKeyReadOnly(key)) return {};
        std::string text(kMaxValueSize, '\0');
        // Shrinks the text to the bytes read; a missing value leaves it empty, which parses to the
        // defaults.
        text.resize(store.ReadBinaryData(kOptionsValue, text.data(), text.size()));
        store.CloseKey();
        return ParseStoredOptions(text).value_or(StoredOptions{});
    } catch (const std::exception&) {
        // An exception skips the close above, so the key is closed here.
        store.CloseKey();
        return {};
    }
}

bool WriteStoredOptions(SettingsStore& store, const std::string& key,
                        const StoredOptions& options) noexcept {
    try {
        if (!store.OpenKey(key, true)) return false;
        const std::string text = FormatStoredOptions(options);
        store.WriteBinaryData(kOptionsValue, text.data(), text.size());
        store.CloseKey();
        return true;
    } catch (const std::exception&) {
        store.CloseKey();
        return false;
    }
}

} // namespace parvex
