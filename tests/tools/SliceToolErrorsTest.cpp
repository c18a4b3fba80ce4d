#include "TempDir.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace parvex::test {
namespace {

// Arguments name the source as SRC, a missing file as NONE and the slices as OUT; all
// become paths in the test's folder, so that the case itself is the only fault.
std::vector<std::string> Expand(const std::vector<std::string>& args, const TempDir& dir) {
    std::vector<std::string> out;
    for (const std::string& a : args) {
        if (a == "SRC" || a == "NONE" || a == "OUT")
            out.push_back(dir / (a == "SRC" ? "src.bin" : a == "NONE" ? "none.bin" : "part"));
        else
            out.push_back(a);
    }
    return out;
}

int EntriesIn(const TempDir& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++n;
    return n;
}

// A refusal before anything is written: its exit status, and standard error from its first
// text to its last, in so many lines.
struct RefusalCase {
    const char* label;
    std::vector<std::string> args;
    int exitCode;
    std::string first;
    std::string last;
    long lines;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.label;
}

class SliceToolRefusalTest : public ::testing::TestWithParam<RefusalCase> {
  protected:
    TempDir dir;
};

TEST_P(SliceToolRefusalTest, PrintsWhyExitsAndWritesNothing) {
    const RefusalCase& c = GetParam();
    WriteFile(dir / "src.bin", PatternBytes(100));
    ToolResult r = RunTool(Expand(c.args, dir));
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(c.first)) << r.err;
    EXPECT_TRUE(r.err.ends_with(c.last)) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.lines) << r.err;
    EXPECT_EQ(EntriesIn(dir), 1);
}

// Wrong usage: the reason and one line pointing to --help, as other command-line tools do;
// the whole usage would push the reason off a small terminal.
RefusalCase Usage(const char* label, std::vector<std::string> args) {
    return {label,
            std::move(args),
            2,
            "parvex-slice: ",
            "\nTry 'parvex-slice --help' for more information.\n",
            2};
}

// The numbers reach the engine as typed, so the tool refuses them with the window's texts.
RefusalCase JobError(const char* label, std::vector<std::string> args, const std::string& err) {
    return {label, std::move(args), 1, err, err, 1};
}

INSTANTIATE_TEST_SUITE_P(
    Refused, SliceToolRefusalTest,
    ::testing::Values(
        Usage("NoArguments", {}),
        Usage("UnknownOption", {"--frobnicate", "--size", "10", "SRC", "OUT"}),
        Usage("NoMode", {"SRC", "OUT"}),
        Usage("TwoModes", {"--size", "10", "--count", "2", "SRC", "OUT"}),
        Usage("SameModeTwice", {"--size", "10", "--size", "20", "SRC", "OUT"}),
        Usage("MissingSliceName", {"--size", "10", "SRC"}),
        Usage("ExtraArgument", {"--count", "2", "SRC", "OUT", "more"}),
        Usage("MissingValue", {"SRC", "OUT", "--size"}),
        Usage("RangeTakesTwoValues", {"--range", "5", "SRC", "OUT"}),
        Usage("ValueForAFlag", {"--quiet=yes", "--size", "10", "SRC", "OUT"}),
        Usage("RecoveryTwice", {"--recovery", "1", "--recovery=2", "--count", "3", "SRC", "OUT"}),
        Usage("SizeWrapsPast64Bits", {"--size", "18446744073709552640K", "SRC", "OUT"}),
        Usage("SizeBeyondRange", {"--size", "9223372036854775808", "SRC", "OUT"}),
        JobError("SizeNotANumber", {"--size", "abc", "SRC", "OUT"},
                 "Error: Invalid maximum size value.\n"),
        JobError("CountNotANumber", {"--count", "", "SRC", "OUT"},
                 "Error: Invalid number of slices value.\n"),
        JobError("SizeZero", {"--size", "0", "SRC", "OUT"},
                 "Error: The slice size must greater than zero.\n"),
        JobError("TooManySlices", {"--count", "10000", "SRC", "OUT"},
                 "Error: Number of slices can't exceed 9,999.\n"),
        JobError("FirstAfterLast", {"--range", "50", "40", "SRC", "OUT"},
                 "Error: The first byte can't be greater than the last byte.\n"),
        JobError("MissingSource", {"--size", "10", "NONE", "OUT"},
                 "Error: Unable to find file selected for slicing.\n")),
    [](const auto& info) { return std::string(info.param.label); });

struct FolderCase {
    const char* label;
    const char* source;    // in the test's folder, where "sub" is a folder
    const char* sliceName; // in the test's folder
    const char* err;       // the error line up to the path it names
    const char* named;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.label;
}

class SliceToolFolderTest : public ::testing::TestWithParam<FolderCase> {
  protected:
    TempDir dir;
};

// Refused during job input, before the question about the missing folder "new" is asked.
TEST_P(SliceToolFolderTest, RefusesAFolderWhereAFileBelongs) {
    WriteFile(dir / "src.bin", PatternBytes(100));
    std::filesystem::create_directory(dir / "sub");
    const FolderCase& c = GetParam();
    ToolResult r = RunTool({"--yes", "--count", "2", dir / c.source, dir / c.sliceName});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, std::string("Error: ") + c.err + "\n" + (dir / c.named) + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(EntriesIn(dir), 2);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "sub"));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SliceToolFolderTest,
    ::testing::Values(FolderCase{"Source", "sub", "new/part",
                                 "The file selected for slicing is a folder:", "sub"},
                      FolderCase{"SliceNameEndingInSlash", "src.bin", "new/",
                                 "The file name for slice(s) is a folder:", "new/"},
                      FolderCase{"SliceNameOfAFolder", "src.bin", "sub",
                                 "The file name for slice(s) is a folder:", "sub"}),
    [](const auto& info) { return std::string(info.param.label); });

class SliceToolQuestionTest : public ::testing::Test {
  protected:
    void SetUp() override { WriteFile(dir / "src.bin", source); }
    TempDir dir;
    const std::string source = PatternBytes(3000, 5);
};

TEST_F(SliceToolQuestionTest, ExistingSliceWithoutYesIsLeftAlone) {
    WriteFile(dir / "part.002", "keep me");
    ToolResult r = RunTool({"--count", "3", dir / "src.bin", dir / "part"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Warning: One or more slice files already exist. Overwrite? No (--yes "
                     "answers Yes)\nError: Slicing canceled by user.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(dir / "part.002"), "keep me");
    EXPECT_FALSE(Exists(dir / "part.001"));
    EXPECT_FALSE(Exists(dir / "part.bat"));
}

TEST_F(SliceToolQuestionTest, ExistingSliceWithYesIsOverwritten) {
    WriteFile(dir / "part.002", "replace me");
    ToolResult r = RunTool({"--yes", "--count", "3", dir / "src.bin", dir / "part"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "Warning: One or more slice files already exist. Overwrite? Yes\n");
    EXPECT_EQ(ReadFile(dir / "part.002"), source.substr(1000, 1000));
}

TEST_F(SliceToolQuestionTest, MissingFolderWithoutYesIsNotCreated) {
    ToolResult r = RunTool({"--size", "1000", dir / "src.bin", dir / "new/deeper/part"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Warning: The target folder does not exist, do you want to creat it? No "
                     "(--yes answers Yes)\nError: The target folder does not exist.\n");
    EXPECT_FALSE(Exists(dir / "new"));
}

TEST_F(SliceToolQuestionTest, MissingFolderWithYesIsCreated) {
    ToolResult r = RunTool({"--yes", "--size", "1000", dir / "src.bin", dir / "new/deeper/part"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "Warning: The target folder does not exist, do you want to creat it? Yes\n");
    EXPECT_EQ(ReadFile(dir / "new/deeper/part.003"), source.substr(2000));
}

// A slice that reaches the file-size limit ends the job with an error, not a killed tool.
TEST(SliceToolLimitTest, FileSizeLimitIsAJobError) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no file-size limit for a process";
#endif
    TempDir dir;
    WriteFile(dir / "src.bin", PatternBytes(300000));
    ToolResult r =
        RunToolWithFileSizeLimit({"--count", "2", dir / "src.bin", dir / "part"}, 100000);
    EXPECT_EQ(r.termSignal, 0);
    EXPECT_EQ(r.exitCode, 1);
    // Without --yes the clean-up keeps the files and says what they hold.
    EXPECT_EQ(r.err, "Error: Error writing \"" + (dir / "part.001") +
                         "\":\nFile too large\nCanceled: File slicing was canceled.\n"
                         "Delete any slice files? No (--yes answers Yes)\nWarning: The slice \"" +
                         (dir / "part.001") +
                         "\" is incomplete: it holds 100,000 of 150,000 bytes.\n");
    EXPECT_FALSE(Exists(dir / "part.bat"));
}

} // namespace
} // namespace parvex::test
