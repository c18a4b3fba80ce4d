/*
 * Runs the join tool on a sliced set that lacks one slice but has recovery files, and checks its
 * exit code, its messages and the files it leaves. The fixture builds a fresh set for each test
 * and skips the test when par2 is not installed.
 */
#include "Par2TestSet.h"
#include "TempDir.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace parvex::test {
namespace {

// part.001 to part.004 with recovery files for two of them, and part.002 gone.
class JoinToolRepair : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip returns from SetUp and the test body does not run, so set_ is never used while
        // null.
        if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
        set_ = std::make_unique<Par2TestSet>(dir.path(),
                                             std::vector<std::size_t>{9000, 9000, 9000, 5});
        // Recovery data has to be made while all slices still exist; only then is the second one
        // removed.
        set_->CreatePar2(0, 2);
        set_->Lose(2);
    }
    ToolResult Join(std::vector<std::string> args) {
        args.push_back(dir / "part.par2");
        return RunProgram(PARVEX_JOIN_PATH, args);
    }
    TempDir dir;
    std::unique_ptr<Par2TestSet> set_;
};

TEST_F(JoinToolRepair, RepairRebuildsJoinsAndWritesTheSliceBack) {
    ToolResult r = Join({"--repair", "--output", dir / "out.bin"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "out.bin"), set_->source);
    // Slice 2 starts after the 9000 bytes of slice 1 and is 9000 bytes long.
    EXPECT_EQ(ReadFile(set_->Slice(2)), set_->source.substr(9000, 9000));
    EXPECT_NE(r.out.find("        part.002         9,000  rebuilt\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("Rebuilt and written back: part.002.\n")) << r.out;
}

TEST_F(JoinToolRepair, VerifyOnlyNamesTheMissingSliceAndFails) {
    ToolResult r = Join({"--verify-only"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.out.find("        part.002         9,000  missing\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("Verification failed: 1 missing or damaged slice.\n"
                                "The recovery files can rebuild what is lost (a join rebuilds "
                                "it).\n"))
        << r.out;
    EXPECT_FALSE(Exists(set_->Slice(2)));
}

TEST_F(JoinToolRepair, RepairAndVerifyOnlyTogetherAreWrongUsage) {
    ToolResult r = Join({"--repair", "--verify-only"});
    // Wrong usage exits with 2, unlike a failed verification, which exits with 1.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--repair writes files, --verify-only writes none"), std::string::npos)
        << r.err;
}

} // namespace
} // namespace parvex::test
