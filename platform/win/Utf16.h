#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parvex::win {

// The program keeps UTF-8 everywhere; the W functions take UTF-16. Both directions refuse
// what has no exact counterpart (bytes that are not UTF-8, an unpaired surrogate) rather
// than put U+FFFD in a name, which would make it another file's name.
std::optional<std::wstring> Utf8ToUtf16(std::string_view text);
std::optional<std::string> Utf16ToUtf8(std::wstring_view text);

} // namespace parvex::win
