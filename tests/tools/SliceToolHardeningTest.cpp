#include "TempDir.h"
#include "TestMount.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace parvex::test {
namespace {

constexpr std::size_t kLongSourceSize = 8u << 20;
constexpr std::size_t kShortSliceSize = 2048;

// The tool runs a job of 4,096 slices and stalls on its full report terminal after the
// first few; what the test does to the source then happens in the middle of the run.
ToolResult RunAndMeanwhile(const TempDir& dir, bool answerYes,
                           const std::function<void(const std::string&)>& meanwhile) {
    std::vector<std::string> args{"--size", std::to_string(kShortSliceSize), dir / "src.bin",
                                  dir / "part"};
    if (answerYes) args.insert(args.begin(), "--yes");
    RunningTool tool(args, Watched::ReportTerminal);
    for (std::string line = tool.ReadLine(); !line.empty(); line = tool.ReadLine())
        if (line.find(" part.001 ") != std::string::npos) break;
    meanwhile(dir / "src.bin");
    return tool.Wait();
}

void Append(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "more", 4), 4);
    ::close(fd);
}

class SliceToolSourceTest : public ::testing::Test {
  protected:
    void SetUp() override { WriteFile(dir / "src.bin", PatternBytes(kLongSourceSize, 3)); }
    TempDir dir;
};

// A source that grows during the run is no success: exit 1, and the clean-up question.
TEST_F(SliceToolSourceTest, GrowingSourceIsAnError) {
    ToolResult r = RunAndMeanwhile(dir, false, Append);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "Error: The source file changed while it was being sliced.\n"
                     "Canceled: File slicing was canceled.\n"
                     "Delete any slice files? No (--yes answers Yes)\n"
                     "Warning: The batch file \"" +
                         (dir / "part.bat") + "\" would join a shortened file.\n");
    EXPECT_EQ(r.out.find("completed successfully"), std::string::npos);
}

struct EarlyEndCase {
    const char* label;
    bool answerYes;
};

void PrintTo(const EarlyEndCase& c, std::ostream* os) {
    *os << c.label;
}

class SliceToolEarlyEndTest : public SliceToolSourceTest,
                              public ::testing::WithParamInterface<EarlyEndCase> {};

// The source is cut mid-slice while the tool runs: "ended early", then the clean-up. Without
// --yes the files stay and the warning names the incomplete slice; with it they are gone.
TEST_P(SliceToolEarlyEndTest, OffersTheCleanUp) {
    const std::size_t cut = kLongSourceSize / 2 + 1000;
    ToolResult r = RunAndMeanwhile(dir, GetParam().answerYes, [&](const std::string& path) {
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);
    });
    const std::string shortSlice = dir / "part.2049";
    std::string err = "Error: The source file ended early: slice \"" + shortSlice +
                      "\" holds 1,000 of 2,048 bytes.\n"
                      "Canceled: File slicing was canceled.\nDelete any slice files? ";
    if (GetParam().answerYes)
        err += "Yes\n";
    else
        err += "No (--yes answers Yes)\nWarning: The slice \"" + shortSlice +
               "\" is incomplete: it holds 1,000 of 2,048 bytes.\nThe batch file \"" +
               (dir / "part.bat") + "\" would join a shortened file.\n";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(Exists(dir / "part.bat"), !GetParam().answerYes);
    EXPECT_EQ(Exists(dir / "part.001"), !GetParam().answerYes);
    EXPECT_EQ(Listing(dir.path()).size(), GetParam().answerYes ? 1u : 4096u + 2u);
}

INSTANTIATE_TEST_SUITE_P(Answers, SliceToolEarlyEndTest,
                         ::testing::Values(EarlyEndCase{"No", false}, EarlyEndCase{"Yes", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// A file that reports no size but has content, as in /proc: its slices would be empty.
TEST(SliceToolProcTest, SourceWithBytesBeyondItsSizeIsAnError) {
    struct stat st {};
    if (::stat("/proc/version", &st) != 0 || st.st_size != 0)
        GTEST_SKIP() << "/proc/version is not a file of size 0 with content here";
    TempDir dir;
    ToolResult r = RunTool({"--yes", "--count", "2", "/proc/version", dir / "v"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.starts_with("Error: The source file changed while it was being sliced.\n"))
        << r.err;
    EXPECT_TRUE(r.err.ends_with("Delete any slice files? Yes\n")) << r.err;
    EXPECT_EQ(Listing(dir.path()), std::set<std::string>{});
}

// Checks that need the plan run before the first file: nothing is written.
TEST(SliceToolPreCheckTest, NameLongerThanTheFolderTakesWritesNothing) {
    TempDir dir;
    WriteFile(dir / "src.bin", PatternBytes(1000));
    const std::string base = dir / std::string(251, 'n');
    ToolResult r = RunTool({"--size", "1", dir / "src.bin", base});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "Error: Unable to create slice file.\n" + base + ".1000: File name too long\n");
    EXPECT_EQ(Listing(dir.path()), std::set<std::string>{"src.bin"});
}

TEST(SliceToolPreCheckTest, ReadOnlyExistingSliceWritesNothing) {
    constexpr uid_t kNobody = 65534;
    TempDir dir(TempDir::Base::ReachableByAll);
    WriteFile(dir / "src.bin", PatternBytes(3000));
    WriteFile(dir / "part.002", "read only");
    ASSERT_EQ(::chmod((dir / "part.002").c_str(), 0444), 0);
    // Root writes into read-only files; the tool runs as nobody then.
    if (::geteuid() == 0) {
        for (const char* name : {"", "src.bin", "part.002"})
            ASSERT_EQ(::chown((dir / name).c_str(), kNobody, kNobody), 0);
    }
    ToolResult r = RunToolAs({"--yes", "--count", "3", dir / "src.bin", dir / "part"}, kNobody);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Warning: One or more slice files already exist. Overwrite? Yes\n"
                     "Error: Unable to create slice file.\n" +
                         (dir / "part.002") + ": Permission denied\n");
    EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"part.002", "src.bin"}));
    EXPECT_EQ(ReadFile(dir / "part.002"), "read only");
}

// nohup and similar wrappers leave SIGINT ignored; it must not cancel the run. The tool
// waits on its overwrite question, which a full standard error holds back, while the
// signal comes.
TEST(SliceToolSignalTest, IgnoredInterruptStaysIgnored) {
    TempDir dir;
    WriteFile(dir / "src.bin", PatternBytes(10000));
    WriteFile(dir / "part.002", "someone's");
    RunningTool tool({"--yes", "--size", "1000", dir / "src.bin", dir / "part"},
                     Watched::StalledErrors, {SIGINT});
    ASSERT_TRUE(tool.WaitUntilCatching(SIGTERM));
    tool.Signal(SIGINT);
    ToolResult r = tool.Wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with("\nFile splitting completed successfully.\n")) << r.out;
    EXPECT_EQ(ReadFile(dir / "part.010"), PatternBytes(10000).substr(9000));
}

const std::string kForged = "a\x1b[31mb\nFile splitting completed successfully.";

// On a terminal a name cannot move the cursor or forge a report line.
TEST(SliceToolTerminalTest, ControlCharactersInNamesAreEscaped) {
    TempDir dir;
    WriteFile(dir / "src.bin", "0123456789");
    ToolResult r = RunToolOnTerminal({"--range", "2", "5", dir / "src.bin", dir / kForged});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("a\\033[31mb\\nFile splitting completed successfully."), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(dir / kForged), "2345");
}

// A file or a pipe gets the names' bytes as they are.
TEST(SliceToolTerminalTest, NamesReachAFileUnchanged) {
    TempDir dir;
    WriteFile(dir / "src.bin", "0123456789");
    ToolResult r = RunTool({"--range", "2", "5", dir / "src.bin", dir / kForged});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(kForged), std::string::npos) << r.out;
}

// --help that cannot be written fails like a report that cannot be written.
TEST(SliceToolOutputTest, HelpToAFullDiskIsExitOne) {
    ToolResult ok = RunToolWithOutput({"--help"}, "/dev/null");
    EXPECT_EQ(ok.exitCode, 0);
    ToolResult full = RunToolWithOutput({"--help"}, "/dev/full");
    EXPECT_EQ(full.exitCode, 1);
}

TEST(SliceToolOutputTest, ReportToAFullDiskIsExitOneWithWholeSlices) {
    TempDir dir;
    const std::string source = PatternBytes(3000);
    WriteFile(dir / "src.bin", source);
    ToolResult r = RunToolWithOutput({"--count", "3", dir / "src.bin", dir / "part"}, "/dev/full");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Error: Unable to write the report: No space left on device\n");
    EXPECT_EQ(ReadFile(dir / "part.003"), source.substr(2000));
}

// The tool in a folder that ignores case: NOTES.002 is slice notes.002, and is asked about.
TEST(SliceToolCaseFolderTest, ANameInAnotherCaseIsAskedAbout) {
    TestMount mount(TestMount::Kind::CaseFold);
    if (!mount.Mounted()) GTEST_SKIP() << mount.WhyNot();
    TempDir dir;
    WriteFile(dir / "src.bin", PatternBytes(3000));
    WriteFile(mount / "NOTES.002", "keep me");
    ToolResult r = RunTool({"--count", "3", dir / "src.bin", mount / "notes"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Warning: One or more slice files already exist. Overwrite? No (--yes "
                     "answers Yes)\nError: Slicing canceled by user.\n");
    EXPECT_EQ(ReadFile(mount / "NOTES.002"), "keep me");
    EXPECT_EQ(Listing(mount.path()), std::set<std::string>{"NOTES.002"});
}

} // namespace
} // namespace parvex::test
