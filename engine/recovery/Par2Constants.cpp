/*
 * Lists the block constants by walking n upward and doubling a running power in GF(2^16), keeping
 * the powers whose n passes UsableLog.
 */
#include "Par2Constants.h"

#include "Gf16.h"

#include <stdexcept>

namespace parvex {

namespace {

bool UsableLog(std::uint32_t n) {
    return n % 3 != 0 && n % 5 != 0 && n % 17 != 0 && n % 257 != 0;
}

} // namespace

std::vector<std::uint16_t> Par2InputConstants(std::size_t count) {
    if (count > kPar2MaxInputBlocks)
        throw std::invalid_argument("a PAR2 set holds at most 32768 input blocks");
    std::vector<std::uint16_t> constants;
    constants.reserve(count);
    std::uint16_t power = 1; // 2^n, advanced with n
    // n = 0 fails as a multiple of 3, so a count of 5 takes n = 1, 2, 4, 7, 8 and yields 2, 4, 16,
    // 128, 256.
    for (std::uint32_t n = 0; constants.size() < count; ++n) {
        if (UsableLog(n)) constants.push_back(power);
        power = Gf16::Multiply(power, 2);
    }
    return constants;
}

} // namespace parvex
