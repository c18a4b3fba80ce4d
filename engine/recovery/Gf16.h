#pragma once

#include <cstddef>
#include <cstdint>

namespace parvex {

// Arithmetic in GF(2^16) with the generator polynomial x^16 + x^12 + x^3 + x + 1 (0x1100B),
// the field of PAR2's Reed-Solomon code. gf-complete does the work: its region multiply uses
// the processor's vector shuffles, which is where the encoder and decoder spend their time.
class Gf16 {
  public:
    static std::uint16_t Multiply(std::uint16_t a, std::uint16_t b);
    // The field's zero has no inverse; both throw std::domain_error for it.
    static std::uint16_t Inverse(std::uint16_t a);
    static std::uint16_t Divide(std::uint16_t a, std::uint16_t b);
    static std::uint16_t Power(std::uint16_t base, std::uint32_t exponent);

    // dst ^= factor * src, word by word over 16-bit little-endian words. bytes must be even;
    // the regions may have any alignment and any size.
    static void MultiplyAdd(void* dst, const void* src, std::size_t bytes, std::uint16_t factor);
};

} // namespace parvex
