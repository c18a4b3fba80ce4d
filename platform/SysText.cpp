#include "SysUtils.h"

#include <charconv>

// The text functions of SysUtils, the same on every system.
namespace parvex {

namespace {

template <typename Int> Int StrictConvert(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes no '+', but a typed '+5' is a number to the user.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
    Int value{};
    auto [ptr, ec] = std::from_chars(first, last, value, 10);
    if (first == last || ec != std::errc{} || ptr != last)
        throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

} // namespace

std::int32_t StrToInt(const std::string& text) {
    return StrictConvert<std::int32_t>(text);
}
std::int64_t StrToInt64(const std::string& text) {
    return StrictConvert<std::int64_t>(text);
}

std::size_t Utf8SequenceLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(at + k) & 0xC0) != 0x80) return 0;
    // Overlong forms, UTF-16 surrogates and code points beyond U+10FFFF.
    if ((lead == 0xE0 && byte(at + 1) < 0xA0) || (lead == 0xED && byte(at + 1) > 0x9F) ||
        (lead == 0xF0 && byte(at + 1) < 0x90) || (lead == 0xF4 && byte(at + 1) > 0x8F))
        return 0;
    return length;
}

std::string CutUtf8(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t cut = maxBytes;
    // Step back over continuation bytes so the cut lands on a sequence start.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

} // namespace parvex
