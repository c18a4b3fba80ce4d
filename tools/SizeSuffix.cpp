#include "SizeSuffix.h"

#include "CliArgs.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace parvex::cli {

namespace {

constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();

int PowerOf(char unit) {
    switch (unit) {
    case 'K':
    case 'k':
        return 1;
    case 'M':
    case 'm':
        return 2;
    case 'G':
        return 3;
    case 'T':
        return 4;
    case 'P':
        return 5;
    case 'E':
        return 6;
    default:
        return 0;
    }
}

std::optional<std::uint64_t> Multiplier(const std::string& suffix) {
    if (suffix == "b") return 512;
    int power = suffix.empty() ? 0 : PowerOf(suffix[0]);
    if (power == 0) return std::nullopt;
    std::string rest = suffix.substr(1);
    if (rest != "" && rest != "iB" && rest != "B") return std::nullopt;
    // Only a bare "B" after the letter selects powers of 1000: "5kB" is 5000, while "5k" and
    // "5kiB" are 5120.
    std::uint64_t base = rest == "B" ? 1000 : 1024;
    std::uint64_t multiplier = 1;
    for (int i = 0; i < power; ++i)
        multiplier *= base;
    return multiplier;
}

std::optional<std::uint64_t> Digits(const std::string& digits) {
    std::uint64_t value = 0;
    for (char c : digits) {
        // Checked before the step: past 2^64 the product wraps round to a small size.
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (kLargest - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::string ExpandSizeSuffix(const std::string& text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0) return text;
    std::optional<std::uint64_t> multiplier =
        digits == text.size() ? 1 : Multiplier(text.substr(digits));
    if (!multiplier) return text;
    std::optional<std::uint64_t> value = Digits(text.substr(0, digits));
    if (!value || *value > kLargest / *multiplier)
        throw UsageError("--size needs a size up to " + std::to_string(kLargest) +
                         " bytes, not \"" + text + "\"");
    return digits == text.size() ? text : std::to_string(*value * *multiplier);
}

} // namespace parvex::cli
