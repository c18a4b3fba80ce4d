#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace parvex {

// Inserts ',' before every third digit left of the decimal point, in place, as long as
// the text and its terminator stay within capacity bytes. Returns text.
char* GroupDigits(char* text, std::int32_t capacity);

// The decimal text of value, grouped within capacity bytes.
std::string GroupedNumber(std::int64_t value, std::int32_t capacity = 32);

// "%*s": text right-aligned in width characters, never cut; the report lines' columns.
std::string RightAligned(const std::string& text, std::size_t width);

} // namespace parvex
