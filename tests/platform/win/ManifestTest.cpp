#include <gtest/gtest.h>

#include <string>
#include <windows.h>

namespace {

// The application manifest is linked into every .exe; without it the A functions and the C
// runtime use the ANSI code page, and a UTF-8 name reaches the system garbled.
TEST(Manifest, ActiveCodePageIsUtf8) {
    EXPECT_EQ(::GetACP(), 65001u);
}

// Under the UTF-8 code page an A function takes UTF-8 names: the twin of what the C
// runtime's fopen does with one.
TEST(Manifest, AnsiNamesAreUtf8) {
    wchar_t wide[8] = {};
    ASSERT_EQ(::MultiByteToWideChar(CP_ACP, 0, "caf\xC3\xA9", -1, wide, 8), 5);
    EXPECT_EQ(std::wstring(wide), L"caf\u00E9");
}

} // namespace
