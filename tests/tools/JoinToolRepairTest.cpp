/*
 * Runs the real join tool on a slice set with par2 recovery files and checks what it rebuilds,
 * reports and leaves on disk. Before each test the fixture makes the set and removes its second
 * slice; a test may do more harm, then calls Join and compares exit code, both output streams and
 * files with the known source. Without par2 on the machine the tests are skipped.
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
        // A skip in SetUp also keeps the test body from running, so set_ is never used while it is
        // null.
        if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
        // Three full slices and a short last one, 27005 bytes together. Slice n starts at (n - 1)
        // * 9000 in the source.
        set_ = std::make_unique<Par2TestSet>(dir.path(),
                                             std::vector<std::size_t>{9000, 9000, 9000, 5});
        set_->CreatePar2(0, 2);
        // Slices are counted from one: this removes part.002.
        set_->Lose(2);
    }
    // Adds the par2 file as the last argument, so a test passes only its options and the tool has
    // to find the slices from that file.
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
    // The second slice covers bytes 9000 to 17999 of the source.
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
    // A mere check may say that a rebuild is possible, but must not write the slice.
    EXPECT_FALSE(Exists(set_->Slice(2)));
}

// Together they rebuild the set where it lies and join nothing.
TEST_F(JoinToolRepair, RepairWithVerifyOnlyWritesTheSliceBackAndJoinsNothing) {
    ToolResult r = Join({"--repair", "--verify-only"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(set_->Slice(2)), set_->source.substr(9000, 9000));
    EXPECT_FALSE(Exists(dir / "part"));
    // The exact count also catches temporary or backup files left beside the set.
    EXPECT_EQ(Listing(dir.path()).size(), 6u); // four slices, the index, one volume
    EXPECT_TRUE(r.out.starts_with("Repairing slices:\n")) << r.out;
    EXPECT_NE(r.out.find("        part.002         9,000  rebuilt\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("Verification completed: every slice is OK.\n"
                                "Rebuilt and written back: part.002.\n"))
        << r.out;
    EXPECT_EQ(r.err, "");
}

// More lost than the recovery files rebuild: the report lists every slice as found, calls
// nothing joined, and the error names the lost slices.
TEST_F(JoinToolRepair, TooMuchLostReportsEverySliceAndNamesTheLosses) {
    set_->Lose(3);
    // Now three of the four slices are bad, one more than the two recovery blocks can replace.
    set_->Damage(1, 100);
    // Both runs use the same set, so the first failure must leave it as it was for the second to
    // report the same losses.
    for (bool repairOnly : {false, true}) {
        std::vector<std::string> args{"--output", dir / "out.bin"};
        if (repairOnly) args = {"--repair", "--verify-only"};
        ToolResult r = Join(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_FALSE(Exists(dir / "out.bin"));
        EXPECT_FALSE(Exists(set_->Slice(2)));
        EXPECT_EQ(r.out.find("joined from"), std::string::npos) << r.out;
        EXPECT_TRUE(r.out.starts_with(repairOnly ? "Repairing slices:\n" : "Joining slices:\n"))
            << r.out;
        const std::string what = repairOnly ? "Not repaired" : "Not joined";
        const std::string failed =
            repairOnly ? "*** Repairing the slices failed. ***" : "*** File joining failed. ***";
        // The intact part.004 is still listed as OK after the bad ones: the report does not stop
        // at the first loss.
        EXPECT_TRUE(r.out.ends_with("        part.001         9,000  damaged\n"
                                    "        part.002         9,000  missing\n"
                                    "        part.003         9,000  missing\n"
                                    "        part.004             5       OK\n\n" +
                                    what +
                                    ": 3 missing or damaged slices.\n"
                                    "The recovery files cannot rebuild what is lost: 3 blocks "
                                    "are lost, 2 recovery blocks are there.\n\n" +
                                    failed + "\n"))
            << r.out;
        // Standard error must give the full quoted path of each bad slice, whether missing or only
        // damaged.
        for (int n : {1, 2, 3})
            EXPECT_NE(r.err.find("\"" + set_->Slice(n) + "\""), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace parvex::test
