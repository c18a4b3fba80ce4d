#include "JoinReport.h"
#include "JoinTestUtil.h"
#include "Md5Fault.h"
#include "Par2TestSet.h"
#include "PublishFile.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

namespace parvex::test {
namespace {

struct RepairCase {
    const char* name;
    std::vector<std::size_t> sizes;
    std::size_t blockSize; // 0: one block per slice
    int recovery;
    std::vector<int> lost;
    std::vector<int> damaged;
    bool checksums;
};

void PrintTo(const RepairCase& c, std::ostream* os) {
    *os << c.name;
}

const std::size_t kBig = 40000;

std::vector<RepairCase> RepairCases() {
    return {
        {"OneLost", {kBig, kBig, kBig, kBig, 7000}, 0, 1, {2}, {}, false},
        {"FirstOfThreeLost", {kBig, kBig, kBig, kBig, 7000}, 0, 3, {1}, {}, true},
        {"ThreeLost", {kBig, kBig, kBig, kBig, 7000}, 0, 3, {1, 3, 5}, {}, false},
        {"LastShorterLost", {kBig, kBig, kBig, 5}, 0, 1, {4}, {}, true},
        {"DamagedBytes", {kBig, kBig, kBig, kBig}, 0, 1, {}, {3}, true},
        {"LostAndDamaged", {kBig, kBig, kBig, kBig, 7000}, 0, 2, {5}, {1}, false},
        {"UnequalByCount", {10001, 10001, 10000, 10000}, 0, 2, {1, 4}, {}, true},
        {"SmallBlocksLost", {kBig, kBig, kBig, 9000}, 1028, 45, {2}, {}, false},
        {"SmallBlocksDamaged", {kBig, kBig, kBig, 9000}, 1028, 3, {}, {1, 4}, true},
    };
}

class Par2Repair : public ::testing::TestWithParam<RepairCase> {
  protected:
    void SetUp() override {
        if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    }
    TempDir dir;
    FakeHost host;
    JoinJob job;

    Par2TestSet MakeBroken(const RepairCase& c) {
        Par2TestSet set(dir.path(), c.sizes);
        if (c.checksums) {
            WriteFile(dir / "src.bin", set.source);
            WriteChecksumFile(set.Base(), static_cast<int>(c.sizes.size()), dir / "src.bin",
                              "src.bin");
            std::remove((dir / "src.bin").c_str());
        }
        set.CreatePar2(c.blockSize, c.recovery);
        for (int n : c.lost)
            set.Lose(n);
        for (int n : c.damaged)
            set.Damage(n, 3000);
        return set;
    }
    std::string Join(const std::string& chosen, bool repair) {
        job.setFile = dir / chosen;
        job.outputPath = dir / "out.bin";
        job.repair = repair;
        return RunJoinJob(job, host);
    }
};

std::vector<std::string> Names(const RepairCase& c) {
    std::vector<int> numbers = c.lost;
    numbers.insert(numbers.end(), c.damaged.begin(), c.damaged.end());
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> names;
    for (int n : numbers)
        names.push_back(ExtractFileName(NumberedSliceName("part", n)));
    return names;
}

TEST_P(Par2Repair, JoinRebuildsAndLeavesTheSetAsItWas) {
    const RepairCase& c = GetParam();
    Par2TestSet set = MakeBroken(c);
    auto before = Snapshot(dir.path());
    ASSERT_EQ(Join("part.par2", false), "");
    EXPECT_EQ(ReadFile(dir / "out.bin"), set.source);
    EXPECT_EQ(job.rebuiltFiles, Names(c));
    auto after = Snapshot(dir.path());
    after.erase("out.bin");
    EXPECT_EQ(after, before);
    for (int n : c.lost)
        EXPECT_TRUE(JoinSliceLine(job.set.slices[n - 1u]).ends_with("  rebuilt")) << n;
    std::vector<std::string> closing = JoinClosingLines(job);
    EXPECT_NE(closing.back().find("Rebuilt from the recovery files: " + Names(c).front()),
              std::string::npos)
        << closing.back();
}

TEST_P(Par2Repair, RepairWritesTheSlicesBack) {
    const RepairCase& c = GetParam();
    Par2TestSet set = MakeBroken(c);
    ASSERT_EQ(Join("part.par2", true), "");
    EXPECT_EQ(ReadFile(dir / "out.bin"), set.source);
    std::size_t at = 0;
    for (std::size_t n = 0; n < c.sizes.size(); ++n) {
        EXPECT_EQ(ReadFile(set.slices[n]), set.source.substr(at, c.sizes[n])) << n + 1;
        at += c.sizes[n];
    }
    EXPECT_TRUE(job.writtenBack);
}

TEST_P(Par2Repair, VerifyNamesTheLossesAndWritesNothing) {
    const RepairCase& c = GetParam();
    MakeBroken(c);
    auto before = Snapshot(dir.path());
    job.verifyOnly = true;
    ASSERT_EQ(Join("part.par2", false), "");
    EXPECT_EQ(Snapshot(dir.path()), before);
    EXPECT_EQ(job.damagedSlices, static_cast<int>(Names(c).size()));
    for (int n : c.lost)
        EXPECT_TRUE(JoinSliceLine(job.set.slices[n - 1u]).ends_with("  missing")) << n;
    for (int n : c.damaged)
        EXPECT_TRUE(JoinSliceLine(job.set.slices[n - 1u]).ends_with("  damaged")) << n;
    EXPECT_FALSE(JoinSucceeded(job));
    EXPECT_EQ(JoinClosingLines(job).back(),
              "The recovery files can rebuild what is lost (a join rebuilds it).");
}

INSTANTIATE_TEST_SUITE_P(Sets, Par2Repair, ::testing::ValuesIn(RepairCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class Par2RepairDigestFault : public Par2Repair {};

// Every MD5 of the check and the rebuild is checked: whichever of them fails, the join ends
// with the digest's error and the set is left as it was.
TEST_F(Par2RepairDigestFault, WhicheverDigestFailsTheJoinEndsWithItsError) {
    RepairCase c{"OneLost", {kBig, kBig, kBig, 7000}, 0, 1, {2}, {}, false};
    MakeBroken(c);
    auto before = Snapshot(dir.path());
    Md5Fault fault;
    fault.Arm(-1);
    ASSERT_EQ(Join("part.par2", false), "");
    std::remove((dir / "out.bin").c_str());
    const int finished = fault.Finished();
    ASSERT_GT(finished, 0);
    for (int n = 0; n < finished; ++n) {
        fault.Arm(n);
        job = JoinJob{};
        EXPECT_EQ(Join("part.par2", false), "The MD5 digest could not be computed.")
            << "digest " << n;
        EXPECT_EQ(Snapshot(dir.path()), before) << "digest " << n;
    }
}

class Par2RepairLimits : public Par2Repair {};

TEST_F(Par2RepairLimits, TooManyLossesNameThemAndWriteNothing) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    Par2TestSet set(dir.path(), {kBig, kBig, kBig, 100});
    set.CreatePar2(0, 1);
    set.Lose(2);
    set.Damage(4);
    auto before = Snapshot(dir.path());
    std::string error = Join("part.003", true);
    EXPECT_EQ(error, "Too much is lost to rebuild: \"" + set.Slice(2) + "\" (missing), \"" +
                         set.Slice(4) +
                         "\" (damaged). The recovery files can rebuild 1 slice. Nothing was "
                         "written.");
    EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST_F(Par2RepairLimits, AWholeSetJoinsWithoutRebuilding) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    Par2TestSet set(dir.path(), {kBig, kBig, 100});
    set.CreatePar2(0, 1);
    ASSERT_EQ(Join("part.002", false), "");
    EXPECT_EQ(ReadFile(dir / "out.bin"), set.source);
    EXPECT_TRUE(job.recoveryChecked);
    std::vector<std::string> header = JoinReportHeaderLines(job);
    EXPECT_NE(std::find(header.begin(), header.end(), " Recovery files: part.par2 and 1 other"),
              header.end());
    EXPECT_EQ(JoinSliceLine(job.set.slices[0]), "        part.001        40,000       OK");
    EXPECT_TRUE(job.rebuiltFiles.empty());
    EXPECT_EQ(JoinClosingLines(job).back(),
              "File joining completed successfully; the slices match the recovery files.");
}

TEST_F(Par2RepairLimits, ADamagedRecoveryBlockIsSetAsideForAnother) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    Par2TestSet set(dir.path(), {kBig, kBig, kBig, 100});
    set.CreatePar2(0, 2, 2);
    set.Lose(1);
    // The first volume's one recovery block: damage its data, not its header.
    std::string volume = dir / "part.vol0+1.par2";
    std::string bytes = ReadFile(volume);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
    WriteFile(volume, bytes);
    ASSERT_EQ(Join("part.vol1+1.par2", false), "");
    EXPECT_EQ(ReadFile(dir / "out.bin"), set.source);
}

// The recovery files may list files of their own beside the slices; their blocks are solved
// for, but only slices are ever written.
TEST_F(Par2RepairLimits, AFileThatIsNoSliceIsNeverWritten) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    Par2TestSet set(dir.path(), {kBig, kBig, 100});
    WriteFile(dir / "notes.txt", PatternBytes(kBig, 9));
    std::string command = "cd '" + dir.path() +
                          "' && par2 create -q -q -s40000 -c2 -n1 part.par2 part.001 part.002 "
                          "part.003 notes.txt >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::remove((dir / "notes.txt").c_str());
    set.Lose(2);
    ASSERT_EQ(Join("part.par2", true), "");
    EXPECT_EQ(ReadFile(dir / "out.bin"), set.source);
    EXPECT_EQ(job.rebuiltFiles, std::vector<std::string>{"part.002"});
    EXPECT_FALSE(Exists(dir / "notes.txt"));
}

} // namespace
} // namespace parvex::test
