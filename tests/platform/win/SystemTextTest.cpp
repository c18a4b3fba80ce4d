#include "SystemText.h"
#include "Utf16.h"

#include <gtest/gtest.h>

namespace parvex::win {
namespace {

// Codes the engine reports: file not found, access denied, sharing violation, disk full.
class SystemErrorTextOf : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(SystemErrorTextOf, IsOneLineOfUtf8) {
    const std::string text = SystemErrorText(GetParam());
    ASSERT_FALSE(text.empty());
    EXPECT_NE(Utf8ToUtf16(text), std::nullopt) << text;
    // FormatMessage ends its texts with CR LF, which would break a report's line.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), ' ') << text;
}

INSTANTIATE_TEST_SUITE_P(Codes, SystemErrorTextOf, ::testing::Values(2u, 5u, 32u, 112u));

TEST(SystemErrorText, CodesHaveTheirOwnTexts) {
    EXPECT_NE(SystemErrorText(2), SystemErrorText(5));
}

// A code with the customer bit set is the application's own: the system has no text.
TEST(SystemErrorText, UnknownCodeGivesTheEmptyText) {
    EXPECT_EQ(SystemErrorText(0x20001234u), "");
}

} // namespace
} // namespace parvex::win
