/*
 * Tests ParseChecksumList from two sides. One fixture lets sha256sum write lists for awkward names
 * and expects the parser to give back the same names and digests. The other feeds it handwritten
 * lists, well formed and not, then puts the same text through sha256sum -c to see that parser and
 * tool agree. In both, a badLine of 0 means the whole list was read, and another value is the
 * number of the refused line.
 */
#include "ChecksumList.h"

#include "ScriptRunner.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace parvex {
namespace {

using test::TempDir;

// Lowercase because it is compared with what Sha256::Hex returns. It is the digest of the single
// byte "a", which the tests put in the named files so that the tool's check passes.
const std::string kHex = "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb";

// What the shell command writes to its standard output, run in folder.
std::string RunInFolder(const std::string& folder, const std::string& command) {
    // Only standard output comes back: the exit code and error text are dropped, so a command that
    // needs them has to print them itself.
    return test::RunScript({"sh", "-c", command}, folder).out;
}

class ChecksumListFromTool : public ::testing::TestWithParam<const char*> {};

// What sha256sum itself writes for names it must escape (and for plain ones) reads back to
// the same names and digests.
TEST_P(ChecksumListFromTool, ReadsWhatSha256sumWrites) {
    SKIP_WITHOUT_POSIX_TOOLS();
    TempDir dir;
    const std::vector<std::string> names{"plain.bin",     "back\\slash",  "new\nline",
                                         "cr\rname",      "sp ace *star", "-dash",
                                         "it's \"q\" $x", "par(en)s = x", " lead"};
    std::map<std::string, Sha256::Digest> expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Each file has its own length, 100 to 108 bytes, so a digest attached to the wrong name
        // would show.
        std::string bytes = test::PatternBytes(100 + i, static_cast<std::uint32_t>(i));
        test::WriteFile(dir / names[i], bytes);
        expected[names[i]] = Sha256::Of(bytes.data(), bytes.size());
    }
    // The shell expands * to the names just written; none starts with a dot, which would leave it
    // out. The "--" is needed for -dash. The order of expansion does not matter, as the results
    // are compared as maps.
    std::string text = RunInFolder(dir.path(), std::string("sha256sum ") + GetParam() + " -- *");
    // The escaped form is what this test is about.
    ASSERT_NE(text.find("back\\\\slash"), std::string::npos) << text;

    ChecksumList list = ParseChecksumList(text);

    EXPECT_EQ(list.badLine, 0u) << text;
    std::map<std::string, Sha256::Digest> read;
    for (const ChecksumLine& line : list.lines)
        read[line.name] = line.digest;
    EXPECT_EQ(read, expected);
}

// The + 2 skips the two dashes, which a test name may not contain: --text becomes text.
INSTANTIATE_TEST_SUITE_P(Modes, ChecksumListFromTool,
                         ::testing::Values("--text", "--binary", "--tag"),
                         [](const auto& info) { return std::string(info.param + 2); });

// The digest of "a", in which case the line gives it.
const std::string kUpper = "CA978112CA1BBDCAFAC231B39A23DC4DA786EFF8147C4E72B9807785AFEE48BB";

struct LineCase {
    const char* label;
    std::string text;
    std::vector<std::string> names; // as read, in order, when every line is read
    std::size_t badLine;            // else the line refused
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.label;
}

class ChecksumListLines : public ::testing::TestWithParam<LineCase> {};

// Each case is also handed to sha256sum -c, with every file it names holding "a": a file it
// takes must check OK there, a file it refuses must be "improperly formatted" there.
TEST_P(ChecksumListLines, ReadsWhatSha256sumChecksAndRefusesTheRest) {
    const LineCase& c = GetParam();
    ChecksumList list = ParseChecksumList(c.text);
    std::vector<std::string> names;
    for (const ChecksumLine& line : list.lines) {
        EXPECT_EQ(Sha256::Hex(line.digest), kHex);
        names.push_back(line.name);
    }
    EXPECT_EQ(list.badLine, c.badLine);
    // For a refused list, the names still returned are not compared, only the number of the
    // refused line.
    if (c.badLine == 0) {
        EXPECT_EQ(names, c.names);
    }

    // Placed after the parser's own checks, so that those run even where the tools are absent and
    // only the comparison with sha256sum is skipped.
    SKIP_WITHOUT_POSIX_TOOLS();
    TempDir dir;
    test::WriteFile(dir / "list.sha256", c.text);
    for (const std::string& name : names)
        test::WriteFile(dir / name, "a");
    // --strict turns a malformed line into a failing exit code; without it the tool would only
    // warn as long as other lines check. The echo and 2>&1 bring that code and the warnings into
    // the one stream RunInFolder returns.
    std::string checked =
        RunInFolder(dir.path(), "sha256sum --strict -c list.sha256 2>&1; echo \"exit $?\"");
    if (c.badLine == 0) {
        EXPECT_TRUE(checked.ends_with("exit 0\n")) << checked;
    } else {
        // Cut short so that it matches both of the tool's messages, "improperly formatted" for
        // some bad lines and "no properly formatted" when no line can be read.
        EXPECT_NE(checked.find("properly formatted"), std::string::npos) << checked;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChecksumListLines,
    ::testing::Values(
        LineCase{"TwoSpaces", kHex + "  a\n", {"a"}, 0}, LineCase{"Star", kHex + " *a\n", {"a"}, 0},
        LineCase{"OneSpace", kHex + " a\n" + kHex + " b c\n", {"a", "b c"}, 0},
        LineCase{"OneSpaceNameMayStartWithAStar", kHex + " a\n" + kHex + " *b\n", {"a", "*b"}, 0},
        LineCase{"OneSpaceNameOfOneSpace", kHex + "  \n", {" "}, 0},
        LineCase{"TabAfterTheDigest", kHex + "\t a\n" + kHex + "\t*b\n", {"a", "b"}, 0},
        LineCase{"UpperCase", kUpper + "  a\n", {"a"}, 0},
        LineCase{"BlanksBefore", " \t" + kHex + "  a\n", {"a"}, 0},
        LineCase{"TrailingBlankIsTheName", kHex + "  a \n", {"a "}, 0},
        LineCase{"CrLf", kHex + "  a\r\n" + kHex + "  b\r\n", {"a", "b"}, 0},
        LineCase{"NoLastLineEnd", kHex + "  a\n" + kHex + "  b", {"a", "b"}, 0},
        LineCase{"EmptyAndCommentLines",
                 "# made by hand\n\n" + kHex + "  a\r\n\r\n#" + kHex + "  x\n" + kHex + "  b\n",
                 {"a", "b"},
                 0},
        LineCase{"Escaped", "\\" + kHex + "  a\\\\b\\nc\\rd\n", {"a\\b\nc\rd"}, 0},
        LineCase{"EscapedAfterBlanks", "  \\" + kHex + "  a\\nb\n", {"a\nb"}, 0},
        LineCase{"BackslashUnescaped", kHex + "  a\\b\n", {"a\\b"}, 0},
        LineCase{"NameEndsAtNul", kHex + "  a" + std::string(1, '\0') + "b\n", {"a"}, 0},
        LineCase{"Tag", "SHA256 (a) = " + kHex + "\n", {"a"}, 0},
        LineCase{"TagTight", "SHA256(a)=" + kUpper + "\r\n", {"a"}, 0},
        LineCase{"TagBlanks", "\tSHA256 (a b)\t= \t" + kHex + "\n", {"a b"}, 0},
        LineCase{
            "TagNameUpToTheLastParenthesis", "SHA256 (a) = (b)) = " + kHex + "\n", {"a) = (b)"}, 0},
        LineCase{"TagEscaped", "\\SHA256 (a\\nb\\\\) = " + kHex + "\n", {"a\nb\\"}, 0},
        LineCase{"TagBesideBothLayouts",
                 "SHA256 (a) = " + kHex + "\n" + kHex + " b\n" + "SHA256 (c) = " + kHex + "\n",
                 {"a", "b", "c"},
                 0},
        LineCase{"LayoutsMixed", kHex + "  a\n" + kHex + " b\n", {}, 2},
        LineCase{"LayoutsMixedAtAOneCharacterName", kHex + "  a\n" + kHex + "  \n", {}, 2},
        LineCase{"ShortDigest", kHex.substr(1) + "  a\n", {}, 1},
        LineCase{"LongDigest", kHex + "0  a\n", {}, 1},
        LineCase{"NotHex", "g" + kHex.substr(1) + "  a\n", {}, 1},
        LineCase{"NoName", kHex + " \n", {}, 1}, LineCase{"DigestAlone", kHex + "\n", {}, 1},
        LineCase{"BlankLine", kHex + "  a\n \n", {}, 2},
        LineCase{"CommentNotAtTheStart", " # note\n", {}, 1},
        LineCase{"LineNumberCountsSkippedLines", "#\n\n" + kHex + "  a\njunk\n", {}, 4},
        LineCase{"UnknownEscape", "\\" + kHex + "  a\\tb\n", {}, 1},
        LineCase{"EscapeAtTheEnd", "\\" + kHex + "  a\\\n", {}, 1},
        LineCase{"BlankAfterTheEscapeMark", "\\ " + kHex + "  a\n", {}, 1},
        LineCase{"TagOtherDigest", "MD5 (a) = " + kHex + "\n", {}, 1},
        LineCase{"TagLowerCase", "sha256 (a) = " + kHex + "\n", {}, 1},
        LineCase{"TagTwoSpaces", "SHA256  (a) = " + kHex + "\n", {}, 1},
        LineCase{"TagTabBeforeParenthesis", "SHA256\t(a) = " + kHex + "\n", {}, 1},
        LineCase{"TagNoClose", "SHA256 (a = " + kHex + "\n", {}, 1},
        LineCase{"TagNoEquals", "SHA256 (a) " + kHex + "\n", {}, 1},
        LineCase{"TagBlankAfterTheDigest", "SHA256 (a) = " + kHex + " \n", {}, 1},
        LineCase{"TagShortDigest", "SHA256 (a) = " + kHex.substr(1) + "\n", {}, 1}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace parvex
