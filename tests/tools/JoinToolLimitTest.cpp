#include "TempDir.h"
#include "ToolRunner.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace parvex::test {
namespace {

// A joined file that reaches the file-size limit ends the join with an error, not a killed
// tool: the tool's entry ignores SIGXFSZ, as the slicer's does (the join itself leaves it).
TEST(JoinToolLimitTest, FileSizeLimitIsAJobError) {
    TempDir dir;
    std::filesystem::create_directory(dir / "set");
    WriteFile(dir / "src.bin", PatternBytes(300000));
    ASSERT_EQ(RunTool({"--count", "3", dir / "src.bin", dir / "set/part"}).exitCode, 0);
    ToolResult r = RunToolWithFileSizeLimit({dir / "set/part.001"}, 200000, PARVEX_JOIN_PATH);
    EXPECT_EQ(r.termSignal, 0);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(dir / "set/src.bin"));
}

} // namespace
} // namespace parvex::test
