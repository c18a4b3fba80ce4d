/*
 * Turns the options into short text and back, and keeps that text as one value in a SettingsStore.
 * Formatting and parsing share one table of names and members. Reading and writing each open the
 * key, move the value and close the key again; a standard exception on the way ends as the
 * defaults or as false.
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

using Field = std::pair<const char*, bool StoredOptions::*>;
// The rows' order is the order of the lines written. These two rows make 28 bytes, and the text
// must stay within kMaxValueSize to be read back.
constexpr std::array<Field, 2> kFields{{
    {"checksumFile", &StoredOptions::checksumFile},
    {"joinScript", &StoredOptions::joinScript},
}};

const Field* FindField(const std::string& name) {
    for (const Field& field : kFields)
        if (name == field.first) return &field;
    return nullptr;
}

} // namespace

std::string FormatStoredOptions(const StoredOptions& options) {
    std::string text;
    for (const auto& [name, member] : kFields)
        text += std::string(name) + "=" + (options.*member ? "1" : "0") + "\n";
    return text;
}

std::optional<StoredOptions> ParseStoredOptions(const std::string& text) {
    StoredOptions options;
    std::array<bool, kFields.size()> seen{};
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return std::nullopt;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) return std::nullopt;
        const Field* field = FindField(line.substr(0, equals));
        std::string value = line.substr(equals + 1);
        if (value != "0" && value != "1") return std::nullopt;
        // An option of a newer version: kept by it, passed over here.
        if (!field) continue;
        // FindField points into kFields, so the difference is the row's index: 1 for joinScript. A
        // second joinScript line finds its flag set and voids the whole text.
        bool& once = seen[static_cast<std::size_t>(field - kFields.data())];
        if (once) return std::nullopt;
        once = true;
        options.*(field->second) = value == "1";
    }
    return options;
}

StoredOptions ReadStoredOptions(SettingsStore& store, const std::string& key) noexcept {
    try {
        if (!store.OpenKeyReadOnly(key)) return {};
        std::string text(kMaxValueSize, '\0');
        // Without the resize, padding zeros would follow the last newline and the parser would
        // refuse the text.
        text.resize(store.ReadBinaryData(kOptionsValue, text.data(), text.size()));
        store.CloseKey();
        return ParseStoredOptions(text).value_or(StoredOptions{});
    } catch (const std::exception&) {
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
