// Gf16 over the region kernel, where gf-complete is not there: CMake builds this file or
// Gf16.cpp, never both.
#include "Gf16.h"
#include "Gf16Kernel.h"

#include <stdexcept>

namespace parvex {

std::uint16_t Gf16::Multiply(std::uint16_t a, std::uint16_t b) {
    return gf16::Multiply(a, b);
}

std::uint16_t Gf16::Inverse(std::uint16_t a) {
    // The kernel's logarithm table holds 0 for zero, the same as for 1, so without this check the
    // answer would be 1.
    if (a == 0) throw std::domain_error("zero has no inverse in GF(2^16)");
    return gf16::Inverse(a);
}

std::uint16_t Gf16::Divide(std::uint16_t a, std::uint16_t b) {
    // A zero b throws from Inverse, even when a is zero.
    return Multiply(a, Inverse(b));
}

std::uint16_t Gf16::Power(std::uint16_t base, std::uint32_t exponent) {
    std::uint16_t result = 1;
    std::uint16_t square = base;
    // Takes the exponent's bits lowest first: for 5 (binary 101) the result takes base, skips its
    // square and takes its fourth power. Exponent 0 gives 1.
    for (; exponent != 0; exponent >>= 1) {
        if (exponent & 1) result = Multiply(result, square);
        square = Multiply(square, square);
    }
    return result;
}

void Gf16::MultiplyAdd(void* dst, const void* src, std::size_t bytes, std::uint16_t factor) {
    if (bytes % 2 != 0) throw std::invalid_argument("GF(2^16) regions are whole 16-bit words");
    if (factor == 0 || bytes == 0) return;
    gf16::RegionMultiplyAdd(dst, src, bytes, factor);
}

} // namespace parvex
