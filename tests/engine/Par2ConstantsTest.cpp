/*
 * Checks the input-block constants of the recovery arithmetic at both ends: the first eleven
 * values and the largest set allowed.
 */
#include "Par2Constants.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

namespace parvex {
namespace {

TEST(Par2Constants, FirstConstantsAreThePublishedOnes) {
    // Powers of two whose exponent is divisible by 3, 5, 17 or 257 are skipped, hence no 8 or 32;
    // 4107 is 2^16 reduced in the field.
    const std::vector<std::uint16_t> expected = {2,    4,     16,   128,   256,  2048,
                                                 8192, 16384, 4107, 32856, 17132};
    EXPECT_EQ(Par2InputConstants(expected.size()), expected);
}

TEST(Par2Constants, TheLargestSetHasDistinctConstants) {
    auto constants = Par2InputConstants(kPar2MaxInputBlocks);
    ASSERT_EQ(constants.size(), kPar2MaxInputBlocks);
    EXPECT_EQ(std::set<std::uint16_t>(constants.begin(), constants.end()).size(),
              kPar2MaxInputBlocks);
    EXPECT_THROW(Par2InputConstants(kPar2MaxInputBlocks + 1), std::invalid_argument);
}

} // namespace
} // namespace parvex
