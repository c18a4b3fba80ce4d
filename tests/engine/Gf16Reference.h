#pragma once

#include <cstdint>

namespace parvex {

// Multiplication in GF(2^16) done the long way, to check tables and kernels against the
// polynomial 0x1100B itself.
inline std::uint16_t SlowMultiply(std::uint16_t a, std::uint16_t b) {
    std::uint32_t product = 0;
    for (int bit = 15; bit >= 0; --bit) {
        product <<= 1;
        if (product & 0x10000) product ^= 0x1100B;
        if (b & (1u << bit)) product ^= a;
    }
    return static_cast<std::uint16_t>(product);
}

} // namespace parvex
