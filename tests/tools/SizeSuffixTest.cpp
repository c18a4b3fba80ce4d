/*
 * Checks how ExpandSizeSuffix turns a typed size into the plain decimal text of its byte count.
 * Rows of SuffixCase feed two parameterized fixtures: one compares the returned string, the other
 * expects a UsageError with an exact message. Text that isn't digits plus a known unit must come
 * back unchanged, so only a numeric size that is too large counts as wrong usage here.
 */
#include "SizeSuffix.h"

#include "CliArgs.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace parvex::cli {
namespace {

struct SuffixCase {
    // Also becomes the generated test's name, so it must be alphanumeric and unique within its
    // instantiation.
    const char* label;
    std::string text;
    // Expected return value; the out-of-range rows leave it empty because their test never reads
    // it.
    std::string digits;
};

// GoogleTest finds this by argument-dependent lookup and shows the label instead of the struct's
// raw bytes.
void PrintTo(const SuffixCase& c, std::ostream* os) {
    *os << c.label;
}

class SizeSuffixTest : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(SizeSuffixTest, ReadsTheUnitAsSplitDoes) {
    EXPECT_EQ(ExpandSizeSuffix(GetParam().text), GetParam().digits);
}

// A lone letter or the iB form multiplies by powers of 1024, the B form by powers of 1000: 10K
// gives 10240, 10KB gives 10000. A lowercase b counts 512-byte blocks, so 3b gives 1536.
INSTANTIATE_TEST_SUITE_P(
    Units, SizeSuffixTest,
    ::testing::Values(SuffixCase{"K", "10K", "10240"}, SuffixCase{"KiB", "10KiB", "10240"},
                      SuffixCase{"KB", "10KB", "10000"}, SuffixCase{"M", "3M", "3145728"},
                      SuffixCase{"MiB", "3MiB", "3145728"}, SuffixCase{"MB", "25MB", "25000000"},
                      SuffixCase{"G", "4G", "4294967296"}, SuffixCase{"GiB", "2GiB", "2147483648"},
                      SuffixCase{"GB", "4GB", "4000000000"}, SuffixCase{"T", "1T", "1099511627776"},
                      SuffixCase{"E", "7E", "8070450532247928832"},
                      SuffixCase{"LowerK", "2k", "2048"}, SuffixCase{"LowerKB", "2kB", "2000"},
                      SuffixCase{"LowerM", "1m", "1048576"}, SuffixCase{"Blocks", "3b", "1536"},
                      SuffixCase{"LeadingZeros", "007K", "7168"},
                      SuffixCase{"ZeroWithUnit", "0M", "0"}),
    [](const auto& info) { return std::string(info.param.label); });

// Whatever is no size with a unit goes to the engine as typed, which reads or refuses it
// as the window's field.
INSTANTIATE_TEST_SUITE_P(
    Unchanged, SizeSuffixTest,
    ::testing::Values(
        SuffixCase{"PlainDigits", "4294967295", "4294967295"}, SuffixCase{"Empty", "", ""},
        SuffixCase{"UnitAlone", "K", "K"}, SuffixCase{"UnknownUnit", "10X", "10X"},
        SuffixCase{"LowerGIsNoUnit", "10g", "10g"}, SuffixCase{"HalfBinary", "10Ki", "10Ki"},
        SuffixCase{"TrailingText", "10KiBx", "10KiBx"}, SuffixCase{"Negative", "-1K", "-1K"},
        SuffixCase{"SpaceBeforeUnit", "10 K", "10 K"}, SuffixCase{"Fraction", "1.5M", "1.5M"},
        SuffixCase{"BlocksTakeNoB", "1bB", "1bB"},
        SuffixCase{"LargestPlain", "9223372036854775807", "9223372036854775807"}),
    [](const auto& info) { return std::string(info.param.label); });

// A fixture of its own, because each instantiation runs every TEST_P of its fixture and these rows
// would fail the equality test.
class SizeBeyondRangeTest : public ::testing::TestWithParam<SuffixCase> {};

// A size past the signed 64-bit range is wrong usage, never a smaller size that wrapped.
TEST_P(SizeBeyondRangeTest, IsWrongUsage) {
    try {
        std::string expanded = ExpandSizeSuffix(GetParam().text);
        // Reached only when nothing was thrown; the failure shows the value that slipped through.
        ADD_FAILURE() << GetParam().text << " became " << expanded;
    } catch (const UsageError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "--size needs a size up to 9223372036854775807 bytes, not \"" + GetParam().text +
                      "\"");
    }
}

// The limit is 2^63 - 1. 8E and 9007199254740992K (2^53 * 2^10) both land exactly on 2^63, one too
// many. 18446744073709552640 is 2^64 + 1024, which unchecked 64-bit arithmetic would read as 1024.
INSTANTIATE_TEST_SUITE_P(Refused, SizeBeyondRangeTest,
                         ::testing::Values(SuffixCase{"BeyondRange", "8E", ""},
                                           SuffixCase{"DigitsBeyondRange", "99999999999999999999K",
                                                      ""},
                                           SuffixCase{"WrapsTo1024K", "18446744073709552640K", ""},
                                           SuffixCase{"WrapsToZero", "18446744073709551616", ""},
                                           SuffixCase{"OnePastPlain", "9223372036854775808", ""},
                                           SuffixCase{"OnePastWithUnit", "9007199254740992K", ""}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace parvex::cli
