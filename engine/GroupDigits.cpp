/*
 * Turns numbers into comma-grouped, right-aligned report text; GroupedNumber lends GroupDigits a
 * local buffer, so its callers need none.
 */
#include "GroupDigits.h"

#include <cstring>

namespace parvex {

char* GroupDigits(char* text, std::int32_t capacity) {
    std::int32_t length = static_cast<std::int32_t>(std::strlen(text));
    const char* dot = std::strchr(text, '.');
    std::int32_t end = dot ? static_cast<std::int32_t>(dot - text) : length;
    std::int32_t firstDigit = text[0] == '-' ? 1 : 0;
    std::int32_t used = length + 1;
    // Working from the right keeps pending positions valid: "1234567" gets commas at 4, then 1,
    // giving "1,234,567". Starting past the sign keeps "-123" from becoming "-,123".
    for (std::int32_t at = end - 3; at > firstDigit && used < capacity; at -= 3) {
        if (text[at] < '0' || text[at] > '9') break;
        // used counts the terminator, so the text stays terminated after each shift.
        std::memmove(text + at + 1, text + at, static_cast<std::size_t>(used - at));
        text[at] = ',';
        ++used;
    }
    return text;
}

std::string GroupedNumber(std::int64_t value, std::int32_t capacity) {
    char buffer[64] = {};
    std::string digits = std::to_string(value);
    std::int32_t room = capacity < 64 ? capacity : 64;
    // Digits that would not fit with their terminator are returned whole and ungrouped, never cut.
    if (static_cast<std::int32_t>(digits.size()) >= room) return digits;
    std::memcpy(buffer, digits.c_str(), digits.size() + 1);
    return GroupDigits(buffer, room);
}

// Built by hand: snprintf fails for texts beyond INT_MAX bytes, and its result would then size
// the line.
std::string RightAligned(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

} // namespace parvex
