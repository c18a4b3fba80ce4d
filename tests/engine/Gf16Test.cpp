#include "Gf16.h"

#include "Gf16Reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace parvex {
namespace {

TEST(Gf16, GeneratorPolynomialIs0x1100B) {
    EXPECT_EQ(Gf16::Multiply(0x8000, 2), 0x100B);
    EXPECT_EQ(Gf16::Power(2, 16), 0x100B);
    // 2 generates the whole multiplicative group, so its order is 65535 and no less.
    EXPECT_EQ(Gf16::Power(2, 65535), 1);
    for (std::uint32_t factor : {3u, 5u, 17u, 257u})
        EXPECT_NE(Gf16::Power(2, 65535 / factor), 1) << factor;
}

TEST(Gf16, MultiplyMatchesTheLongWay) {
    std::uint32_t x = 12345;
    for (int i = 0; i < 2000; ++i) {
        x = x * 1103515245u + 12345u;
        auto a = static_cast<std::uint16_t>(x >> 16);
        auto b = static_cast<std::uint16_t>(x);
        ASSERT_EQ(Gf16::Multiply(a, b), SlowMultiply(a, b)) << a << " * " << b;
    }
}

TEST(Gf16, PowerMatchesRepeatedMultiplying) {
    for (std::uint16_t base : {0, 1, 2, 3, 0x100B, 0x8000, 0xFFFF}) {
        std::uint16_t product = 1;
        for (std::uint32_t e = 0; e < 300; ++e) {
            ASSERT_EQ(Gf16::Power(base, e), product) << base << "^" << e;
            product = Gf16::Multiply(product, base);
        }
        // Exponents past the group's order wrap around it.
        if (base != 0) {
            EXPECT_EQ(Gf16::Power(base, 65535 + 7), Gf16::Power(base, 7)) << base;
        }
    }
    EXPECT_EQ(Gf16::Power(0, 0), 1);
}

TEST(Gf16, InverseAndDivide) {
    for (std::uint16_t a : {1, 2, 3, 0x100B, 0x8000, 0xFFFF}) {
        EXPECT_EQ(Gf16::Multiply(a, Gf16::Inverse(a)), 1) << a;
        EXPECT_EQ(Gf16::Divide(Gf16::Multiply(a, 0x1234), a), 0x1234) << a;
    }
    EXPECT_THROW(Gf16::Inverse(0), std::domain_error);
    EXPECT_THROW(Gf16::Divide(5, 0), std::domain_error);
}

struct RegionCase {
    std::size_t dstShift;
    std::size_t srcShift;
    std::size_t bytes;
    std::uint16_t factor;
};

class Gf16Region : public ::testing::TestWithParam<RegionCase> {};

// Every alignment pair and awkward lengths: the library wants equal alignment, the head and
// tail of a region take a path of their own, and a short region that does not reach a
// 16-byte boundary once had bytes past its end changed (so did the last word of a region
// that was copied to alignment in pieces).
TEST_P(Gf16Region, MultiplyAddMatchesWordByWord) {
    const RegionCase& c = GetParam();
    std::vector<std::uint8_t> src(c.bytes + 32), dst(c.bytes + 32);
    for (std::size_t i = 0; i < src.size(); ++i) {
        src[i] = static_cast<std::uint8_t>(i * 7 + 3);
        dst[i] = static_cast<std::uint8_t>(i * 13 + 1);
    }
    std::vector<std::uint8_t> expected = dst;
    for (std::size_t i = 0; i < c.bytes; i += 2) {
        const std::uint8_t* s = &src[c.srcShift + i];
        std::uint8_t* e = &expected[c.dstShift + i];
        std::uint16_t word = SlowMultiply(static_cast<std::uint16_t>(s[0] | s[1] << 8), c.factor);
        e[0] ^= static_cast<std::uint8_t>(word);
        e[1] ^= static_cast<std::uint8_t>(word >> 8);
    }
    Gf16::MultiplyAdd(&dst[c.dstShift], &src[c.srcShift], c.bytes, c.factor);
    EXPECT_EQ(dst, expected);
}

std::vector<RegionCase> RegionCases() {
    std::vector<RegionCase> cases;
    for (std::size_t dstShift : {0, 2, 6, 16})
        for (std::size_t srcShift : {0, 2, 4, 14})
            for (std::size_t bytes : {2, 30, 64, 66, 4098, 65538, 200002})
                cases.push_back({dstShift, srcShift, bytes, 0x1234});
    for (std::uint16_t factor : {0, 1, 2, 0xFFFF})
        cases.push_back({0, 0, 1024, factor});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Alignments, Gf16Region, ::testing::ValuesIn(RegionCases()));

TEST(Gf16, OddRegionIsRefused) {
    std::uint8_t a[3] = {}, b[3] = {};
    EXPECT_THROW(Gf16::MultiplyAdd(a, b, 3, 5), std::invalid_argument);
}

} // namespace
} // namespace parvex
