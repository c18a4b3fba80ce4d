/*
 * Compares the region kernels for GF(2^16) with independent results: SlowMultiply, which works bit
 * by bit from the polynomial, and gf-complete where the build has it. The parameterized tests run
 * for each KernelPath in the table at the end and are skipped where the processor lacks it. Place
 * sets a region at a chosen offset among fill bytes, so that both alignment and stray writes can
 * be tested. The random data comes from fixed seeds, so a failure comes back on the next run.
 */
#include "Gf16Kernel.h"

#include "Gf16Reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#ifdef PARVEX_HAVE_GF_COMPLETE
// gf-complete's header declares its functions without C linkage for C++.
extern "C" {
#include <gf_complete.h>
}
#endif

namespace parvex::gf16 {
namespace {

// Takes one draw per byte from the caller's generator. Adding, dropping or reordering calls
// therefore changes all data drawn after them.
std::vector<std::uint8_t> RandomBytes(std::mt19937& rng, std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(rng());
    return bytes;
}

// The region at dst+dstShift after the kernel ran on it, with guards on both sides.
struct Shifted {
    std::vector<std::uint8_t> buffer;
    // Also the length of the guard in front: with a shift of 0 there is none, and only the far
    // side is watched.
    std::size_t shift;
    std::uint8_t* Data() { return buffer.data() + shift; }
};

// Longer than one 32-byte vector step, so a kernel that goes a whole step too far still writes
// inside the buffer, where the comparison finds it.
constexpr std::size_t kGuard = 48;

// With a shift of 3 and 32 bytes the buffer has 3 + 32 + 48 = 83 bytes: the region is at 3 to 34
// and the guard behind it at 35 to 82.
Shifted Place(const std::vector<std::uint8_t>& bytes, std::size_t shift, std::uint8_t fill) {
    Shifted s{std::vector<std::uint8_t>(shift + bytes.size() + kGuard, fill), shift};
    std::copy(bytes.begin(), bytes.end(), s.Data());
    return s;
}

struct PathCase {
    KernelPath path;
    const char* name;
};

class Gf16Kernel : public ::testing::TestWithParam<PathCase> {
  protected:
    // A skip in SetUp keeps the test's body from running, which matters here: an instruction the
    // processor lacks would end the whole test program.
    void SetUp() override {
        if (!Supported(GetParam().path))
            GTEST_SKIP() << "this processor has no " << GetParam().name;
    }
};

// Every offset of both regions within 16 bytes, lengths round the vector's 32 bytes and
// long ones, both operations: the product of each word as the polynomial gives it, and not
// one byte changed before or past either region.
TEST_P(Gf16Kernel, MatchesTheLongWayAtEveryAlignment) {
    std::mt19937 rng(20270102);
    const KernelPath path = GetParam().path;
    // Lengths are even because a word has two bytes. 4098 and 65538 are whole 32-byte steps plus
    // one word, so the tail is reached after a long run; 0 must change nothing.
    for (std::size_t bytes : {0, 2, 14, 30, 32, 34, 62, 64, 96, 126, 1000, 4098, 65538}) {
        for (std::size_t dstShift = 0; dstShift < 16; ++dstShift) {
            // As 7 and 16 share no factor, the source takes each of the 16 offsets once while
            // dstShift runs, without trying all 256 pairs. For 34 bytes and dstShift 3 it is (21 +
            // 34) % 16 = 7.
            const std::size_t srcShift = (dstShift * 7 + bytes) % 16;
            // The low bit keeps the factor from being 0, which would make each product 0 and hide
            // errors; 0 has a test of its own.
            const auto factor = static_cast<std::uint16_t>(rng() | 1);
            const auto src = RandomBytes(rng, bytes);
            const auto dst = RandomBytes(rng, bytes);
            std::vector<std::uint8_t> product(bytes), sum(bytes);
            for (std::size_t i = 0; i < bytes; i += 2) {
                // Words lie low byte first, whatever the machine's own order: the bytes 0x34 0x12
                // are the word 0x1234.
                const std::uint16_t p =
                    SlowMultiply(static_cast<std::uint16_t>(src[i] | src[i + 1] << 8), factor);
                product[i] = static_cast<std::uint8_t>(p);
                product[i + 1] = static_cast<std::uint8_t>(p >> 8);
                // Addition in this field is exclusive or, so no carry passes between bytes.
                sum[i] = static_cast<std::uint8_t>(dst[i] ^ product[i]);
                sum[i + 1] = static_cast<std::uint8_t>(dst[i + 1] ^ product[i + 1]);
            }
            const std::string where = std::to_string(bytes) + " bytes, dst +" +
                                      std::to_string(dstShift) + ", src +" +
                                      std::to_string(srcShift);
            Shifted s = Place(src, srcShift, 0xA5);
            // Taken with the guards, so the check after each run covers the whole source buffer.
            const auto srcBefore = s.buffer;
            for (bool add : {false, true}) {
                // Placed anew for each operation, since the run before has overwritten it. The
                // plain multiply also starts from random bytes, which must leave no trace in its
                // result.
                Shifted d = Place(dst, dstShift, 0x5A);
                if (add)
                    RegionMultiplyAdd(d.Data(), s.Data(), bytes, factor, path);
                else
                    RegionMultiply(d.Data(), s.Data(), bytes, factor, path);
                const auto& want = add ? sum : product;
                ASSERT_EQ(std::vector<std::uint8_t>(d.Data(), d.Data() + bytes), want)
                    << where << (add ? ", add" : "");
                for (std::size_t i = 0; i < dstShift; ++i)
                    ASSERT_EQ(d.buffer[i], 0x5A) << where;
                for (std::size_t i = dstShift + bytes; i < d.buffer.size(); ++i)
                    ASSERT_EQ(d.buffer[i], 0x5A) << where;
                ASSERT_EQ(s.buffer, srcBefore) << where;
            }
        }
    }
}

// The steps share dst, and each relies on what the one before left there. 1026 bytes are 32 vector
// steps and one word, so the tail is covered too.
TEST_P(Gf16Kernel, ZeroOneAndInPlace) {
    std::mt19937 rng(7);
    const KernelPath path = GetParam().path;
    const auto src = RandomBytes(rng, 1026);
    auto dst = RandomBytes(rng, 1026);
    const auto before = dst;
    RegionMultiplyAdd(dst.data(), src.data(), dst.size(), 0, path);
    EXPECT_EQ(dst, before);
    RegionMultiply(dst.data(), src.data(), dst.size(), 1, path);
    EXPECT_EQ(dst, src);
    // dst equals src at this point, so a kernel that returned early for factor 0, as it may when
    // adding, would fail here.
    RegionMultiply(dst.data(), src.data(), dst.size(), 0, path);
    EXPECT_EQ(dst, std::vector<std::uint8_t>(dst.size(), 0));
    // In place, as the decoder scales a row: the words are read before they are written.
    auto inPlace = src;
    RegionMultiply(inPlace.data(), inPlace.data(), inPlace.size(), 0x8001, path);
    std::vector<std::uint8_t> scaled(src.size());
    // The expected row comes from the scalar path into a buffer of its own, so reading a word
    // already scaled would show as a difference.
    RegionMultiply(scaled.data(), src.data(), src.size(), 0x8001, KernelPath::Scalar);
    EXPECT_EQ(inPlace, scaled);
}

#ifdef PARVEX_HAVE_GF_COMPLETE
// Random regions of many lengths and offsets against gf-complete, which gets each region
// copied to a 16-byte boundary (it wants both at one offset) and at least 64 bytes long.
TEST_P(Gf16Kernel, MatchesGfComplete) {
    gf_t gf;
    // gf_init_easy returns 0 on failure. The comparison holds only because the library's default
    // polynomial for 16-bit words is 0x1100B too.
    ASSERT_NE(gf_init_easy(&gf, 16), 0);
    std::mt19937 rng(65537);
    const KernelPath path = GetParam().path;
    for (int round = 0; round < 400; ++round) {
        // The first 300 rounds give even lengths from 64 to 1262, the last 100 go up to 80062.
        const std::size_t bytes = 64 + 2 * (rng() % (round < 300 ? 600 : 40000));
        const std::size_t dstShift = rng() % 16, srcShift = rng() % 16;
        const auto factor = static_cast<std::uint16_t>(rng());
        const auto src = RandomBytes(rng, bytes);
        const auto dst = RandomBytes(rng, bytes);
        std::vector<std::uint8_t> alignedSrc(bytes + 16), alignedDst(bytes + 16);
        // Rounds up to the next multiple of 16: an address ending in 0x09 becomes one ending in
        // 0x10. The shift is at most 15, which the 16 spare bytes cover.
        auto* as = reinterpret_cast<std::uint8_t*>(
            (reinterpret_cast<std::uintptr_t>(alignedSrc.data()) + 15) & ~std::uintptr_t{15});
        auto* ad = reinterpret_cast<std::uint8_t*>(
            (reinterpret_cast<std::uintptr_t>(alignedDst.data()) + 15) & ~std::uintptr_t{15});
        std::copy(src.begin(), src.end(), as);
        std::copy(dst.begin(), dst.end(), ad);
        // The library takes the source before the destination, the reverse of RegionMultiplyAdd;
        // the final 1 asks it to add to the destination.
        gf.multiply_region.w32(&gf, as, ad, factor, static_cast<int>(bytes), 1);
        Shifted s = Place(src, srcShift, 0), d = Place(dst, dstShift, 0);
        RegionMultiplyAdd(d.Data(), s.Data(), bytes, factor, path);
        ASSERT_TRUE(std::equal(ad, ad + bytes, d.Data()))
            << bytes << " bytes, dst +" << dstShift << ", src +" << srcShift << ", factor "
            << factor;
    }
    for (int round = 0; round < 5000; ++round) {
        const auto a = static_cast<std::uint16_t>(rng()), b = static_cast<std::uint16_t>(rng());
        ASSERT_EQ(Multiply(a, b), gf.multiply.w32(&gf, a, b)) << a << " * " << b;
        // Zero has no inverse, so it is left out.
        if (a != 0) {
            ASSERT_EQ(Inverse(a), gf.inverse.w32(&gf, a)) << a;
        }
    }
    gf_free(&gf, 1);
}
#endif

// Steps of 97 from 1 try 676 values spread over the range. The inverse is checked by its
// definition, a times its inverse being 1, with SlowMultiply, so a fault in Multiply cannot hide
// one in Inverse.
TEST(Gf16KernelScalar, MultiplyAndInverseMatchTheLongWay) {
    for (std::uint32_t a = 1; a < 65536; a += 97) {
        EXPECT_EQ(Multiply(static_cast<std::uint16_t>(a), 0x1234),
                  SlowMultiply(static_cast<std::uint16_t>(a), 0x1234));
        EXPECT_EQ(
            SlowMultiply(static_cast<std::uint16_t>(a), Inverse(static_cast<std::uint16_t>(a))), 1);
    }
    // The loop starts at 1, so zero is tried here, on either side: it has no logarithm, and
    // multiplying by log tables would need a case for it.
    EXPECT_EQ(Multiply(0, 5), 0);
    EXPECT_EQ(Multiply(5, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, Gf16Kernel,
                         ::testing::Values(PathCase{KernelPath::Scalar, "Scalar"},
                                           PathCase{KernelPath::Ssse3, "Ssse3"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace parvex::gf16
