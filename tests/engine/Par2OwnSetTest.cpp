/*
 * Checks that slices lost or damaged after slicing come back byte for byte, once through
 * RunJoinJob and once through the external par2 program. Each table row is sliced into a fresh
 * temporary folder, its slices are read into memory as the reference, the losses are applied on
 * disk, and the repaired files are compared with that reference. The slices must be counted and
 * read before the first one is removed. In the join test, a row beyond repair must fail and leave
 * the folder as it was.
 */
#include "JoinReport.h"
#include "JoinTestUtil.h"
#include "Par2TestSet.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

// Round trips through our own writer: the slicer writes the recovery files, slices go
// missing or are damaged, and the join gives the source back.
namespace parvex::test {
namespace {

// The numbers in lost and damaged are slice numbers from 1. In the rows below, rebuilds is true
// exactly when recovery is at least the number of lost and damaged slices together.
struct OwnCase {
    const char* name;
    std::size_t size;
    std::uint8_t mode; // jmCount or jmMaxSize
    // A slice count under jmCount, the largest slice size in bytes under jmMaxSize: 50000 bytes at
    // 12000 give four full slices and a fifth of 2000.
    std::int64_t value;
    std::uint32_t recovery;
    std::vector<int> lost;
    std::vector<int> damaged;
    bool checksums;
    bool rebuilds; // false: too much is lost
};

void PrintTo(const OwnCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<OwnCase> OwnCases() {
    return {
        {"OneOfFiveLost", 50000, jmCount, 5, 1, {4}, {}, true, true},
        {"TwoLostUnequalByCount", 50003, jmCount, 4, 2, {1, 4}, {}, false, true},
        {"ShorterLastLost", 50000, jmMaxSize, 12000, 1, {5}, {}, false, true},
        {"AllThreeRebuilt", 30001, jmCount, 3, 3, {1, 2}, {3}, true, true},
        {"DamagedAndLost", 50000, jmMaxSize, 9000, 2, {2}, {6}, true, true},
        {"TooManyLost", 50000, jmCount, 5, 2, {1, 2}, {5}, false, false},
        // Fewer bytes than slices: the last two are empty, outside the recovery set.
        {"EmptySlices", 3, jmCount, 5, 2, {2}, {}, false, true},
    };
}

class Par2OwnSet : public ::testing::TestWithParam<OwnCase> {
  protected:
    TempDir dir;
    FakeHost host;
    std::string source;

    int Slice(const OwnCase& c) {
        source = PatternBytes(c.size, 17);
        WriteFile(dir / "src.bin", source);
        SliceJob job;
        RecordingTarget receiver;
        FillJob(job, dir / "src.bin", static_cast<std::int64_t>(c.size), dir / "p", dir / "p.bat",
                &receiver);
        job.mode = c.mode;
        if (c.mode == jmCount) job.sliceCount = static_cast<std::int32_t>(c.value);
        if (c.mode == jmMaxSize) job.sliceSize = c.value;
        PlanTargets(job);
        WriteOptions options;
        options.recoveryBlocks = c.recovery;
        options.checksumFile = c.checksums;
        bool cancel = false;
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns
        // void. A failed write therefore still reaches the count below.
        EXPECT_EQ(CaughtText([&] { WriteSlices(job, &cancel, host, options); }), "");
        // Counts up to the first missing number, so the result is right only while no slice has
        // been removed.
        int count = 0;
        while (Exists(NumberedSliceName(dir / "p", count + 1)))
            ++count;
        return count;
    }
};

TEST_P(Par2OwnSet, JoinRebuildsWhatTheRecoveryFilesCover) {
    const OwnCase& c = GetParam();
    int count = Slice(c);
    ASSERT_GT(count, 1);
    std::vector<std::string> originals;
    for (int n = 1; n <= count; ++n)
        originals.push_back(ReadFile(NumberedSliceName(dir / "p", n)));
    for (int n : c.lost)
        std::remove(NumberedSliceName(dir / "p", n).c_str());
    for (int n : c.damaged) {
        std::string bytes = originals[n - 1u];
        // One flipped bit keeps the file's size, so only the content gives the damage away. The
        // slice must not be empty.
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x40);
        WriteFile(NumberedSliceName(dir / "p", n), bytes);
    }
    std::remove((dir / "src.bin").c_str());
    // Taken after the losses: a failed join must leave this state behind, with no partial src.bin.
    auto before = Snapshot(dir.path());
    JoinJob join;
    join.setFile = dir / "p.par2";
    join.repair = true;
    std::string error = RunJoinJob(join, host);
    if (!c.rebuilds) {
        EXPECT_NE(error.find("Too much is lost to rebuild"), std::string::npos) << error;
        EXPECT_EQ(Snapshot(dir.path()), before);
        return;
    }
    ASSERT_EQ(error, "");
    EXPECT_EQ(ReadFile(dir / "src.bin"), source);
    for (int n = 1; n <= count; ++n)
        EXPECT_EQ(ReadFile(NumberedSliceName(dir / "p", n)), originals[n - 1u]) << n;
    // Damaged slices count as rebuilt like missing ones: DamagedAndLost expects 1 + 1 = 2.
    EXPECT_EQ(join.rebuiltFiles.size(), c.lost.size() + c.damaged.size());
}

// par2 reads our sets as its own: it finds them whole, and rebuilds what is lost.
TEST_P(Par2OwnSet, Par2VerifiesAndRepairsThem) {
    const OwnCase& c = GetParam();
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    int count = Slice(c);
    std::vector<std::string> originals;
    for (int n = 1; n <= count; ++n)
        originals.push_back(ReadFile(NumberedSliceName(dir / "p", n)));
    const std::string in = "cd '" + dir.path() + "' && par2 ";
    EXPECT_EQ(std::system((in + "verify -q -q p.par2 >/dev/null 2>&1").c_str()), 0);
    if (!c.rebuilds) return;
    // The row's damaged slices stay intact here; par2 only has to replace missing ones.
    for (int n : c.lost)
        std::remove(NumberedSliceName(dir / "p", n).c_str());
    ASSERT_EQ(std::system((in + "repair -q -q p.par2 >/dev/null 2>&1").c_str()), 0);
    for (int n = 1; n <= count; ++n)
        EXPECT_EQ(ReadFile(NumberedSliceName(dir / "p", n)), originals[n - 1u]) << n;
}

INSTANTIATE_TEST_SUITE_P(Writer, Par2OwnSet, ::testing::ValuesIn(OwnCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace parvex::test
