#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace parvex {

// A PAR2 set has at most this many input blocks: there are no more field elements of the
// form 2^n that the format allows as block constants.
inline constexpr std::size_t kPar2MaxInputBlocks = 32768;
// Recovery exponents run from 0 to this, inclusive.
inline constexpr std::uint32_t kPar2MaxExponent = 65534;

// The Reed-Solomon constants of the first count input blocks, in the order of the file IDs
// in the main packet and then block order within a file: 2^n for the n that are not
// multiples of 3, 5, 17 or 257, so that every constant generates the whole field.
// Throws std::invalid_argument beyond kPar2MaxInputBlocks.
std::vector<std::uint16_t> Par2InputConstants(std::size_t count);

} // namespace parvex
