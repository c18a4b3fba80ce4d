/*
 * Checks the conversion between UTF-8 and UTF-16 in both directions with one table of pairs, and
 * then the input each direction must refuse. A refusal is an empty optional, which differs from
 * the empty text that an empty input gives.
 */
#include "Utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace parvex::win {
namespace {

struct RoundTrip {
    const char* name;
    std::string utf8;
    std::wstring utf16;
};

class Utf16RoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(Utf16RoundTrip, BothWays) {
    const RoundTrip& c = GetParam();
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
}

// The emoji is U+1F600: less 0x10000 that leaves 0xF600, whose upper ten bits 0x3D and lower ten
// bits 0x200 give D83D and DE00. The strings with a NUL inside carry their length, since
// construction from the bare literal would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16RoundTrip,
    ::testing::Values(RoundTrip{"Empty", "", L""}, RoundTrip{"Ascii", "slice.001", L"slice.001"},
                      RoundTrip{"Latin", "caf\xC3\xA9", L"caf\u00E9"},
                      RoundTrip{"Cjk", "\xE4\xB8\xAD", L"\u4E2D"},
                      // Beyond the basic plane: a surrogate pair in UTF-16.
                      RoundTrip{"Emoji", "\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
                      RoundTrip{"NulInside", std::string("a\0b", 3), std::wstring(L"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadUtf8 {
    const char* name;
    std::string bytes;
};

class Utf8Refused : public ::testing::TestWithParam<BadUtf8> {};

// A name that is not UTF-8 is refused, never turned into another name with U+FFFD in it.
TEST_P(Utf8Refused, GivesNothing) {
    EXPECT_EQ(Utf8ToUtf16(GetParam().bytes), std::nullopt);
}

// Decoded loosely, the last three would give a slash, the surrogate U+D800 and U+110000, one past
// the highest code point.
INSTANTIATE_TEST_SUITE_P(Bytes, Utf8Refused,
                         ::testing::Values(BadUtf8{"LoneContinuation", "a\x80"},
                                           BadUtf8{"Truncated", "\xE4\xB8"},
                                           BadUtf8{"Latin1", "caf\xE9"},
                                           BadUtf8{"Overlong", "\xC0\xAF"},
                                           BadUtf8{"EncodedSurrogate", "\xED\xA0\x80"},
                                           BadUtf8{"BeyondUnicode", "\xF4\x90\x80\x80"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16, UnpairedSurrogateIsRefused) {
    // The literal is split because a hex escape takes in every hex digit after it, and the b would
    // become part of the number.
    EXPECT_EQ(Utf16ToUtf8(std::wstring(L"a\xD800"
                                       L"b")),
              std::nullopt);
    EXPECT_EQ(Utf16ToUtf8(std::wstring(1, wchar_t(0xDC00))), std::nullopt);
}

} // namespace
} // namespace parvex::win
