/*
 * Checks how a source is divided into slices, planned as a linked list of targets hanging off the
 * job. The tests fill in a job, run a planner by size, by count or by mode, then walk the list to
 * compare names, starts and sizes. Refusals are checked through the text of the error and, for bad
 * sizes and counts, through the absence of a list. The final suite compares three ways of
 * replacing a file extension.
 */
#include "Planning.h"

#include "EngineTestUtil.h"
#include "PathInfo.h"
#include "SysUtils.h"

#include "ParamName.h"
#include <cctype>

#include <gtest/gtest.h>
#include <ostream>

namespace parvex {
namespace {

using test::CaughtText;

// Follows the list order, which is also the order of the slices in the source. A job without
// targets gives an empty vector.
std::vector<std::int64_t> Sizes(const SliceJob& job) {
    std::vector<std::int64_t> sizes;
    for (const SliceTarget* t = job.targets; t; t = t->next)
        sizes.push_back(t->size);
    return sizes;
}

// Offsets run back to back from 0 and the sizes add up to the source.
void ExpectContiguous(const SliceJob& job) {
    // The running sum is where the next slice must start, so a gap or an overlap shows at the
    // first slice after it. Sizes 4, 3, 3 need starts 0, 4, 7 and end at 10.
    std::int64_t offset = 0;
    for (const SliceTarget* t = job.targets; t; t = t->next) {
        EXPECT_EQ(t->start, offset);
        offset += t->size;
    }
    EXPECT_EQ(offset, job.sourceSize);
}

struct BySizeCase {
    std::int64_t sourceSize;
    std::int64_t sliceSize;
    std::int32_t count;
    std::int64_t lastSize;
    const char* lastName;
};

void PrintTo(const BySizeCase& c, std::ostream* os) {
    *os << c.sourceSize << " by " << c.sliceSize;
}

class PlanBySizeTest : public ::testing::TestWithParam<BySizeCase> {};

// The count is an output here: 10000 bytes by 3 give 3333 full slices and one of a single byte,
// 3334 in all. When the division is exact, as with 30000 by 3, no empty slice follows and the last
// one is full.
TEST_P(PlanBySizeTest, PlansFullSlicesAndRemainder) {
    const auto& c = GetParam();
    SliceJob job;
    job.mode = jmMaxSize;
    job.sourceSize = c.sourceSize;
    job.sliceSize = c.sliceSize;
    job.sliceName = "/out/part.dat";
    ASSERT_TRUE(PlanBySize(job));
    EXPECT_EQ(job.sliceCount, c.count);
    // Fatal on purpose: the walk to the last target needs a list with at least one element, and
    // the counts in the table are all above zero.
    ASSERT_EQ(CountTargets(job.targets), c.count);
    SliceTarget* last = job.targets;
    while (last->next)
        last = last->next;
    EXPECT_EQ(last->size, c.lastSize);
    EXPECT_EQ(last->fileName, c.lastName);
    EXPECT_EQ(job.targets->fileName, "/out/part.001");
    ExpectContiguous(job);
}

// The limit applies to full slices, not to their total. 30001 by 3 makes 10000 full slices plus a
// remainder and is still accepted as 10001, while 30003 by 3 makes 10001 full ones and is refused
// below. The last row has sizes beyond 32 bits.
INSTANTIATE_TEST_SUITE_P(Table, PlanBySizeTest,
                         ::testing::Values(BySizeCase{10000, 3, 3334, 1, "/out/part.3334"},
                                           BySizeCase{30000, 3, 10000, 3, "/out/part.10000"},
                                           BySizeCase{30001, 3, 10001, 1, "/out/part.10001"},
                                           BySizeCase{500, 500, 1, 500, "/out/part.001"},
                                           BySizeCase{2500, 1000, 3, 500, "/out/part.003"},
                                           BySizeCase{5LL << 30, 1LL << 30, 5, 1LL << 30,
                                                      "/out/part.005"}),
                         test::PrintedName());

struct TooSmallCase {
    std::int64_t sourceSize;
    std::int64_t sliceSize;
    const char* smallest;
};

void PrintTo(const TooSmallCase& c, std::ostream* os) {
    *os << c.sourceSize << " by " << c.sliceSize;
}

// Holds sizes just past the limit, together with the size the message has to offer instead.
class PlanBySizeRefusal : public ::testing::TestWithParam<TooSmallCase> {};

TEST_P(PlanBySizeRefusal, NamesTheSmallestAcceptedSize) {
    SliceJob job;
    job.mode = jmMaxSize;
    job.sourceSize = GetParam().sourceSize;
    job.sliceSize = GetParam().sliceSize;
    job.sliceName = "/out/p";
    std::string text = CaughtText([&] { PlanBySize(job); });
    EXPECT_EQ(text, std::string("The slice size is too small and will require too many slices,\n"
                                "it must be ") +
                        GetParam().smallest + " or greater.");
    // A refused job must not keep a partial list.
    EXPECT_EQ(job.targets, nullptr);
}

// The named size must itself be accepted, and sizes beyond 32 bits print whole.
INSTANTIATE_TEST_SUITE_P(Table, PlanBySizeRefusal,
                         ::testing::Values(TooSmallCase{10001, 1, "2"}, TooSmallCase{30003, 3, "4"},
                                           TooSmallCase{100000000000000LL, 1000, "9999000100"}),
                         test::PrintedName());

TEST(PlanBySize, NamedSizeIsAcceptedByThePlanner) {
    // The smallest accepted size is the first that yields fewer than 10001 full slices, hence
    // source / 10001 + 1. For 123456789 that is 12345; one byte less, 12344, fits 10001 times and
    // must throw.
    for (std::int64_t source : {10001LL, 123456789LL, 99999999999LL}) {
        SliceJob job;
        job.sourceSize = source;
        job.sliceSize = source / 10001 + 1;
        job.sliceName = "/o/p";
        EXPECT_NO_THROW(PlanBySize(job)) << source;
        job.sliceSize -= 1;
        // The same job is planned twice, so the first list is released before the second attempt.
        FreeTargets(job.targets);
        EXPECT_THROW(PlanBySize(job), t_Error) << source;
    }
}

struct ByCountCase {
    std::int64_t sourceSize;
    std::int32_t count;
    std::vector<std::int64_t> sizes;
    // The size of the largest slice, which the planner writes back to the job.
    std::int64_t sliceSize;
};

void PrintTo(const ByCountCase& c, std::ostream* os) {
    *os << c.sourceSize << " in " << c.count;
}

class PlanByCountTest : public ::testing::TestWithParam<ByCountCase> {};

// The bytes left over after an even division go one each to the first slices: 10 in 3 is 3 each
// with 1 left, so 4, 3, 3.
TEST_P(PlanByCountTest, SizesDifferByAtMostOne) {
    const auto& c = GetParam();
    SliceJob job;
    job.mode = jmCount;
    job.sourceSize = c.sourceSize;
    job.sliceCount = c.count;
    job.sliceName = "/out/part";
    ASSERT_TRUE(PlanByCount(job));
    EXPECT_EQ(Sizes(job), c.sizes);
    EXPECT_EQ(job.sliceSize, c.sliceSize);
    ExpectContiguous(job);
}

// Asking for more slices than there are bytes still gives the full count: 2 in 5 ends with three
// empty slices, and an empty source gives only empty ones.
INSTANTIATE_TEST_SUITE_P(Table, PlanByCountTest,
                         ::testing::Values(ByCountCase{10, 3, {4, 3, 3}, 4},
                                           ByCountCase{2, 5, {1, 1, 0, 0, 0}, 1},
                                           ByCountCase{0, 3, {0, 0, 0}, 0},
                                           ByCountCase{9, 3, {3, 3, 3}, 3},
                                           ByCountCase{7, 1, {7}, 7}),
                         test::PrintedName());

TEST(PlanByCount, CountBelowOneIsRefusedWithNothingPlanned) {
    for (std::int32_t count : {0, -5}) {
        SliceJob job;
        job.sourceSize = 10;
        job.sliceCount = count;
        job.sliceName = "/o/p";
        std::string text = CaughtText([&] { PlanByCount(job); });
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The end of the message holds a line number that changes with the source, so just
        // its label is looked for.
        EXPECT_EQ(text.rfind("Invalid number of slices value, ", 0), 0u) << text;
        EXPECT_NE(text.find(", line "), std::string::npos);
        EXPECT_EQ(job.targets, nullptr);
    }
}

struct PlanNameCase {
    const char* sliceName;
    const char* first;
};

void PrintTo(const PlanNameCase& c, std::ostream* os) {
    *os << c.sliceName;
}

class SliceNames : public ::testing::TestWithParam<PlanNameCase> {};

// Two slices are planned, but the first name is enough to show which part of the given name was
// kept.
TEST_P(SliceNames, ExtensionIsReplacedByTheIndex) {
    SliceJob job;
    job.sourceSize = 4;
    job.sliceCount = 2;
    job.sliceName = GetParam().sliceName;
    PlanByCount(job);
    EXPECT_EQ(job.targets->fileName, GetParam().first);
}

// Only the last extension goes, so a.b.c keeps its .b, and a dot in a folder name is no extension.
INSTANTIATE_TEST_SUITE_P(Table, SliceNames,
                         ::testing::Values(PlanNameCase{"/out/part", "/out/part.001"},
                                           PlanNameCase{"/out/part.dat", "/out/part.001"},
                                           PlanNameCase{"/out/a.b.c", "/out/a.b.001"},
                                           PlanNameCase{"/out/old.files/part",
                                                        "/out/old.files/part.001"}),
                         test::PrintedName());

// Three digits are a minimum width, not a limit, so plans with over 999 slices still get distinct
// names.
TEST(NumberedSliceName, PadsToThreeDigitsAndGrowsPastThem) {
    EXPECT_EQ(NumberedSliceName("p", 1), "p.001");
    EXPECT_EQ(NumberedSliceName("p", 999), "p.999");
    EXPECT_EQ(NumberedSliceName("p", 1000), "p.1000");
}

// The last byte is inclusive: 100 to 199 is 199 - 100 + 1 = 100 bytes. Unlike the numbered modes,
// a single slice keeps its own extension.
TEST(PlanTargets, SingleSliceKeepsNameAndRange) {
    SliceJob job;
    job.mode = jmSingle;
    job.sourceSize = 1000;
    job.firstByte = 100;
    job.lastByte = 199;
    job.sliceName = "/out/cut.bin";
    PlanTargets(job);
    ASSERT_EQ(CountTargets(job.targets), 1);
    EXPECT_EQ(job.targets->fileName, "/out/cut.bin");
    EXPECT_EQ(job.targets->start, 100);
    EXPECT_EQ(job.targets->size, 100);
}

// The mode is a plain number and can hold values that no planner handles. Such a job must end in
// an error instead of passing on without a plan.
TEST(PlanTargets, UnknownModeIsRefused) {
    SliceJob job;
    job.mode = 3;
    EXPECT_EQ(test::CaughtText([&] { PlanTargets(job); }), "Invalid job mode.");
}

} // namespace
} // namespace parvex

namespace parvex {
namespace {

// The slice names, the batch file's name and the clean-up's batch path all replace the same
// extension: the one of the last component, where "." and ".." have none.
class OneExtensionRule : public ::testing::TestWithParam<const char*> {};

// PathInfo serves as the common reference for the other two. The test demands that they agree, not
// what the outcome is, so a change to one rule has to be made in all three.
TEST_P(OneExtensionRule, PlanningPathInfoAndChangeFileExtAgree) {
    const std::string name = GetParam();
    PathInfo info(name);
    info.ChangeExtension(".bat");
    EXPECT_EQ(SliceNameBase(name) + ".bat", info.fullPath);
    EXPECT_EQ(ChangeFileExt(name, ".bat"), info.fullPath);
}

INSTANTIATE_TEST_SUITE_P(Names, OneExtensionRule,
                         ::testing::Values("/none/part", "/none/part.dat", "/none/a.b.c",
                                           "/none/old.files/part", "/none/.hidden", "/none/..",
                                           "/none/.", "relative.x"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and they must differ within the suite. "/none/a.b.c" becomes
                             // "_none_a_b_c", while "/none/.." and "/none/." still differ by one
                             // underscore.
                             std::string id = info.param;
                             for (char& c : id)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return id;
                         });

} // namespace
} // namespace parvex
