/*
 * Puts a quoted argument into a command line and lets CommandLineToArgvW split it again. The
 * argument stands between a program name and a further word, so quoting that ends too early or too
 * late changes the count or a neighbour. A separate test pins that a plain path comes back
 * unquoted, which the round trip alone would not show.
 */
#include "ArgumentQuoting.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace parvex::win {
namespace {

struct QuotingCase {
    const char* name;
    std::wstring argument;
};

class ArgumentQuoting : public ::testing::TestWithParam<QuotingCase> {};

// The system's own reader of a command line gives every argument back as it was.
TEST_P(ArgumentQuoting, TheSystemReadsItBack) {
    const std::wstring& argument = GetParam().argument;
    // The first word is parsed by the simpler rules for a program name, so the tested argument
    // comes second, where backslashes before a quote count.
    std::wstring line = L"prog.exe " + QuotedArgument(argument) + L" next";
    int count = 0;
    LPWSTR* read = ::CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(read, nullptr);
    // Copied out first, because LocalFree releases the array together with its strings.
    std::vector<std::wstring> got(read, read + count);
    ::LocalFree(read);
    EXPECT_EQ(got, (std::vector<std::wstring>{L"prog.exe", argument, L"next"}));
}

INSTANTIATE_TEST_SUITE_P(Arguments, ArgumentQuoting,
                         ::testing::Values(QuotingCase{"Plain", L"slice.001"},
                                           QuotingCase{"Empty", L""},
                                           QuotingCase{"Space", L"C:\\My Files\\movie.mkv"},
                                           QuotingCase{"Tab", L"a\tb"},
                                           QuotingCase{"Quote", L"say \"hi\""},
                                           QuotingCase{"BackslashBeforeQuote", L"a\\\"b"},
                                           QuotingCase{"TrailingBackslashes", L"C:\\My Files\\\\"},
                                           QuotingCase{"BackslashesAlone", L"C:\\dir\\"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing to quote stays as it is.
TEST(ArgumentQuotingPlain, LeavesAPlainArgumentAlone) {
    EXPECT_EQ(QuotedArgument(L"C:\\dir\\name.bin"), L"C:\\dir\\name.bin");
}

} // namespace
} // namespace parvex::win
