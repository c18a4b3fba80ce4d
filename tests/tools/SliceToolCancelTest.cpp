#include "TempDir.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace parvex::test {
namespace {

constexpr std::size_t kSourceSize = 16u << 20;
constexpr std::size_t kSliceSize = 2048;
constexpr std::size_t kPlannedSlices = kSourceSize / kSliceSize;

std::string SliceName(std::size_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "part.%03zu", index);
    return name;
}

struct CancelCase {
    const char* label;
    int signalNumber;
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.label;
}

class SliceToolCancelTest : public ::testing::TestWithParam<CancelCase> {
  protected:
    TempDir dir;
};

// On a terminal the report goes out line by line. The test stops reading it once the first
// slice is listed, so the tool stalls on the full terminal (about 64 KiB of its 250 KiB
// report) long before its last slice: the signal always lands in the middle of the run.
// The window's clean-up question follows: without --yes the files stay and a warning says
// that the script would join a shortened file.
TEST_P(SliceToolCancelTest, StopsAfterTheCurrentChunkAndKeepsWhatWasWritten) {
    const std::string source = PatternBytes(kSourceSize, 11);
    WriteFile(dir / "src.bin", source);
    RunningTool tool({"--size", std::to_string(kSliceSize), dir / "src.bin", dir / "part"},
                     Watched::ReportTerminal);
    std::string out;
    for (std::string line = tool.ReadLine(); !line.empty(); line = tool.ReadLine()) {
        out += line;
        if (line.find(" part.001 ") != std::string::npos) break;
    }
    ASSERT_NE(out.find(" part.001 "), std::string::npos) << out;
    tool.Signal(GetParam().signalNumber);
    ToolResult r = tool.Wait();
    out += r.out;

    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_EQ(r.err, "Canceled: File slicing was canceled.\nDelete any slice files? No (--yes "
                     "answers Yes)\nWarning: The batch file \"" +
                         (dir / "part.bat") + "\" would join a shortened file.\n");
    EXPECT_TRUE(out.ends_with("\n\n*** File slicing was canceled. ***\n")) << out;
    std::size_t listed = 0;
    while (out.find(" " + SliceName(listed + 1) + " ") != std::string::npos)
        ++listed;
    ASSERT_GE(listed, 1u);
    ASSERT_LT(listed, kPlannedSlices);
    for (std::size_t i = 1; i <= listed; ++i)
        ASSERT_EQ(ReadFile(dir / SliceName(i)), source.substr((i - 1) * kSliceSize, kSliceSize))
            << SliceName(i);
    EXPECT_FALSE(Exists(dir / SliceName(listed + 1)));
    EXPECT_FALSE(Exists(dir / SliceName(kPlannedSlices)));
    // The script names exactly the slices on disk and still has its tail.
    std::string batch = ReadFile(dir / "part.bat");
    EXPECT_NE(batch.find("\"" + SliceName(listed) + "\" /b"), std::string::npos);
    EXPECT_EQ(batch.find("\"" + SliceName(listed + 1) + "\""), std::string::npos);
    EXPECT_TRUE(batch.ends_with("rem Concatenation complete.\npause"));
}

// With --yes the clean-up deletes this run's files, and only those: a file that carried the
// name of a slice not yet begun stays.
class SliceToolCancelYesTest : public SliceToolCancelTest {};

TEST_P(SliceToolCancelYesTest, DeletesOnlyThisRunsFiles) {
    WriteFile(dir / "src.bin", PatternBytes(kSourceSize, 11));
    WriteFile(dir / SliceName(kPlannedSlices), "someone's");
    RunningTool tool({"--yes", "--size", std::to_string(kSliceSize), dir / "src.bin", dir / "part"},
                     Watched::ReportTerminal);
    for (std::string line = tool.ReadLine(); !line.empty(); line = tool.ReadLine())
        if (line.find(" part.001 ") != std::string::npos) break;
    tool.Signal(GetParam().signalNumber);
    ToolResult r = tool.Wait();

    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_EQ(r.err, "Warning: One or more slice files already exist. Overwrite? Yes\n"
                     "Canceled: File slicing was canceled.\nDelete any slice files? Yes\n");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{SliceName(kPlannedSlices), "src.bin"}));
    EXPECT_EQ(ReadFile(dir / SliceName(kPlannedSlices)), "someone's");
}

const auto kSignals =
    ::testing::Values(CancelCase{"Terminate", SIGTERM}, CancelCase{"Interrupt", SIGINT});
const auto kLabel = [](const auto& info) { return std::string(info.param.label); };
INSTANTIATE_TEST_SUITE_P(Signals, SliceToolCancelTest, kSignals, kLabel);
INSTANTIATE_TEST_SUITE_P(Signals, SliceToolCancelYesTest, kSignals, kLabel);

// A signal that comes while the job is being prepared stops it before any file is touched:
// the tool waits on its overwrite question, which a full standard error holds back.
TEST(SliceToolEarlyCancelTest, SignalBeforeTheCopyWritesNoFile) {
    TempDir dir;
    WriteFile(dir / "src.bin", PatternBytes(10000));
    WriteFile(dir / "part.002", "someone's");
    RunningTool tool({"--yes", "--size", "1000", dir / "src.bin", dir / "part"},
                     Watched::StalledErrors);
    ASSERT_TRUE(tool.WaitUntilCatching(SIGTERM));
    tool.Signal(SIGTERM);
    ToolResult r = tool.Wait();
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_EQ(r.err.substr(r.err.find_first_not_of('#')),
              "Warning: One or more slice files already exist. Overwrite? Yes\n");
    EXPECT_TRUE(r.out.starts_with("File sliced by maximum size:\n")) << r.out;
    EXPECT_TRUE(
        r.out.ends_with("            Name          Size\n\n*** File slicing was canceled. ***\n"))
        << r.out;
    EXPECT_FALSE(Exists(dir / "part.001"));
    EXPECT_EQ(ReadFile(dir / "part.002"), "someone's");
    EXPECT_FALSE(Exists(dir / "part.bat"));
}

} // namespace
} // namespace parvex::test
