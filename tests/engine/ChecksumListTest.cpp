#include "ChecksumList.h"

#include "TempDir.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <ostream>

namespace parvex {
namespace {

using test::TempDir;

const std::string kHex = "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb";

std::string RunInFolder(const std::string& folder, const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(("cd '" + folder + "' && " + command).c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

class ChecksumListFromTool : public ::testing::TestWithParam<const char*> {};

// What sha256sum itself writes for names it must escape (and for plain ones) reads back to
// the same names and digests.
TEST_P(ChecksumListFromTool, ReadsWhatSha256sumWrites) {
    TempDir dir;
    const std::vector<std::string> names{"plain.bin",    "back\\slash", "new\nline",    "cr\rname",
                                         "sp ace *star", "-dash",       "it's \"q\" $x"};
    std::map<std::string, Sha256::Digest> expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string bytes = test::PatternBytes(100 + i, static_cast<std::uint32_t>(i));
        test::WriteFile(dir / names[i], bytes);
        expected[names[i]] = Sha256::Of(bytes.data(), bytes.size());
    }
    std::string text = RunInFolder(dir.path(), std::string("sha256sum ") + GetParam() + " -- *");
    // The escaped form is what this test is about.
    ASSERT_NE(text.find("back\\\\slash\n"), std::string::npos) << text;

    ChecksumList list = ParseChecksumList(text);

    EXPECT_EQ(list.badLine, 0u) << text;
    std::map<std::string, Sha256::Digest> read;
    for (const ChecksumLine& line : list.lines)
        read[line.name] = line.digest;
    EXPECT_EQ(read, expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, ChecksumListFromTool, ::testing::Values("--text", "--binary"),
                         [](const auto& info) { return std::string(info.param + 2); });

struct BadCase {
    const char* label;
    std::string text;
    std::size_t badLine;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.label;
}

class ChecksumListBadLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(ChecksumListBadLine, NamesTheFirstLineThatIsNotAChecksumLine) {
    ChecksumList list = ParseChecksumList(GetParam().text);
    EXPECT_EQ(list.badLine, GetParam().badLine);
    EXPECT_EQ(list.lines.size(), GetParam().badLine - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChecksumListBadLine,
    ::testing::Values(BadCase{"ShortDigest", kHex.substr(1) + "  a\n", 1},
                      BadCase{"OneSpace", kHex + " a\n", 1}, BadCase{"NoName", kHex + "  \n", 1},
                      BadCase{"NotHex", "g" + kHex.substr(1) + "  a\n", 1},
                      BadCase{"UnknownEscape", "\\" + kHex + "  a\\tb\n", 1},
                      BadCase{"EscapeAtTheEnd", "\\" + kHex + "  a\\\n", 1},
                      BadCase{"EmptyLineBetween", kHex + "  a\n\n" + kHex + "  b\n", 2},
                      BadCase{"SecondLine", kHex + "  a\njunk\n", 2}),
    [](const auto& info) { return std::string(info.param.label); });

// A file that went through a Windows editor still reads; a missing last line end too.
TEST(ChecksumList, TakesLineEndsOfEitherKind) {
    ChecksumList list = ParseChecksumList(kHex + "  a.001\r\n" + kHex + "  whole name");
    ASSERT_EQ(list.badLine, 0u);
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_EQ(list.lines[0].name, "a.001");
    EXPECT_EQ(list.lines[1].name, "whole name");
    EXPECT_EQ(Sha256::Hex(list.lines[1].digest), kHex);
}

} // namespace
} // namespace parvex
