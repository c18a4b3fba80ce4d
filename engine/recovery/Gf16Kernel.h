#pragma once

#include <cstddef>
#include <cstdint>

namespace parvex::gf16 {

// Region arithmetic in GF(2^16) with the polynomial 0x1100B, for builds where gf-complete is
// not there (MinGW). Each product is the sum of four 4-bit split tables, one per nibble of
// the word; the vector path looks up sixteen nibbles at once with pshufb.
enum class KernelPath { Scalar, Ssse3 };

// The fastest path this processor runs; decided once.
KernelPath BestPath();
bool Supported(KernelPath path);

// dst = factor * src and dst ^= factor * src over 16-bit little-endian words. bytes must be
// even; the regions may have any alignment and any size, and dst may be src. A path the
// processor does not run falls back to the scalar one.
void RegionMultiply(void* dst, const void* src, std::size_t bytes, std::uint16_t factor,
                    KernelPath path = BestPath());
void RegionMultiplyAdd(void* dst, const void* src, std::size_t bytes, std::uint16_t factor,
                       KernelPath path = BestPath());

// Single products from logarithm tables; Inverse wants a non-zero a.
std::uint16_t Multiply(std::uint16_t a, std::uint16_t b);
std::uint16_t Inverse(std::uint16_t a);

} // namespace parvex::gf16
