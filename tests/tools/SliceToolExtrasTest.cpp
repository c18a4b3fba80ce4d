#include "SliceArgs.h"
#include "TempDir.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace parvex::test {
namespace {

struct FlagCase {
    const char* label;
    std::vector<std::string> flags;
    bool checksums;
    bool joinScript;
};

class SliceToolExtras : public ::testing::TestWithParam<FlagCase> {
  protected:
    TempDir dir;
};

// The files appear only when asked for, so that callers from before get what they got.
TEST_P(SliceToolExtras, WritesWhatTheFlagsAskFor) {
    const FlagCase& c = GetParam();
    const std::string source = PatternBytes(300000, 5);
    WriteFile(dir / "src.bin", source);
    std::vector<std::string> args = c.flags;
    for (const char* a : {"--count", "3"})
        args.push_back(a);
    args.push_back(dir / "src.bin");
    args.push_back(dir / "part");

    ToolResult r = RunTool(args);

    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Exists(dir / "part.sha256"), c.checksums);
    EXPECT_EQ(Exists(dir / "part.sh"), c.joinScript);
    EXPECT_EQ(r.out.find("\n Checksum file: part.sha256\n") != std::string::npos, c.checksums);
    EXPECT_EQ(r.out.find("\n Join script: part.sh\n") != std::string::npos, c.joinScript);
    EXPECT_NE(r.out.find(" Concatenation file: part.bat\n"), std::string::npos);
    if (c.checksums) {
        const std::string check = "cd '" + dir.path() + "' && sha256sum --quiet -c part.sha256";
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
    if (c.joinScript) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / "part.sh").c_str(), &st), 0);
        EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SliceToolExtras,
                         ::testing::Values(FlagCase{"None", {}, false, false},
                                           FlagCase{"Checksums", {"--checksums"}, true, false},
                                           FlagCase{"Script", {"--sh"}, false, true},
                                           FlagCase{"Both", {"--sh", "--checksums"}, true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SliceToolExtrasUsage, NamesBothFlags) {
    const std::string usage = cli::kSliceUsage;
    EXPECT_NE(usage.find("--checksums"), std::string::npos);
    EXPECT_NE(usage.find("--sh"), std::string::npos);
    cli::SliceOptions o = cli::ParseSliceArgs({"--checksums", "--size", "1", "a", "b", "--sh"});
    EXPECT_TRUE(o.checksums);
    EXPECT_TRUE(o.joinScript);
    cli::SliceOptions plain = cli::ParseSliceArgs({"--size", "1", "a", "b"});
    EXPECT_FALSE(plain.checksums);
    EXPECT_FALSE(plain.joinScript);
}

} // namespace
} // namespace parvex::test
