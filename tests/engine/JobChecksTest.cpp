/*
 * Tests the two checks that stand between a filled job and the first write. CheckJob clamps or
 * refuses the numbers of a job, and CheckOverwrite asks once before planned files replace existing
 * ones. A FakeHost supplies the answers and records message boxes and field edits, while refusals
 * arrive as exceptions that CaughtText turns into text. The overwrite tests plan the job first,
 * since the check works on the planned targets.
 */
#include "JobChecks.h"

#include "EngineTestUtil.h"
#include "Planning.h"

#include "ParamName.h"

#include <gtest/gtest.h>
#include <ostream>

namespace parvex {
namespace {

using test::CaughtText;
using test::FakeHost;

// One single-slice job: the offsets as typed, the values the job must hold after CheckJob, and
// what the user sees. The wanted values also apply when the job is refused, because clamping
// happens before the bounds are compared.
struct SingleCase {
    std::int64_t sourceSize, first, last;
    std::int64_t wantFirst, wantLast, wantSize;
    std::vector<std::string> warnings; // texts of the warning boxes, in order
    std::vector<std::pair<std::string, std::string>> edits;
    const char* error; // "" when the job is accepted
};

// googletest finds this overload by argument-dependent lookup and prints the row with it instead
// of dumping its bytes.
void PrintTo(const SingleCase& c, std::ostream* os) {
    *os << "size " << c.sourceSize << " bytes " << c.first << ".." << c.last;
}

class CheckSingle : public ::testing::TestWithParam<SingleCase> {};

TEST_P(CheckSingle, ClampsWithWarningsAndRefusesCrossedBounds) {
    const auto& c = GetParam();
    SliceJob job;
    job.mode = jmSingle;
    job.sourceSize = c.sourceSize;
    job.firstByte = c.first;
    job.lastByte = c.last;
    // The size is first computed from the unclamped offsets, so wantSize shows whether CheckJob
    // recomputes it: 500..5000 starts as 4501 and must end as 500 once the last byte becomes 999.
    job.sliceSize = c.last - c.first + 1;
    FakeHost host;
    EXPECT_EQ(CaughtText([&] { CheckJob(job, host); }), c.error);
    EXPECT_EQ(job.firstByte, c.wantFirst);
    EXPECT_EQ(job.lastByte, c.wantLast);
    EXPECT_EQ(job.sliceSize, c.wantSize);
    std::vector<std::string> texts;
    for (const auto& box : host.boxes) {
        EXPECT_EQ(box.caption, "Warning");
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
        texts.push_back(box.text);
    }
    EXPECT_EQ(texts, c.warnings);
    // Each clamp also writes the corrected number back to its text field, so that the form shows
    // what the job uses.
    EXPECT_EQ(host.edits, c.edits);
}

const std::string kFirstWarn =
    "The first byte of the slice can't be less than zero.\r\nSetting first byte to 0.";
// Left open at the end: each row appends the number that the last byte is set to.
const std::string kLastWarn =
    "The last byte must be at least one byte less than source file size.\r\nSetting last byte to ";

// An empty source shows both steps in one row: the last byte 0 is clamped to -1, the size becomes
// -1 - 0 + 1 = 0, and only then is 0..-1 refused as crossed. The 600..500 row is refused without
// any clamp, so its size stays at -99. The last row starts at 5 GiB, which fails if an offset
// passes through 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckSingle,
    ::testing::Values(
        SingleCase{1000, 0, 1000, 0, 999, 1000, {kLastWarn + "999"}, {{"txtEndOffset", "999"}}, ""},
        SingleCase{
            1000, 500, 5000, 500, 999, 500, {kLastWarn + "999"}, {{"txtEndOffset", "999"}}, ""},
        SingleCase{5000, -10, 99, 0, 99, 100, {kFirstWarn}, {{"txtStartOffset", "0"}}, ""},
        SingleCase{1000,
                   -1,
                   2000,
                   0,
                   999,
                   1000,
                   {kFirstWarn, kLastWarn + "999"},
                   {{"txtStartOffset", "0"}, {"txtEndOffset", "999"}},
                   ""},
        SingleCase{0,
                   0,
                   0,
                   0,
                   -1,
                   0,
                   {kLastWarn + "-1"},
                   {{"txtEndOffset", "-1"}},
                   "The first byte can't be greater than the last byte."},
        SingleCase{1000, 999, 999, 999, 999, 1, {}, {}, ""},
        SingleCase{1000,
                   600,
                   500,
                   600,
                   500,
                   -99,
                   {},
                   {},
                   "The first byte can't be greater than the last byte."},
        SingleCase{6LL << 30,
                   5LL << 30,
                   (6LL << 30) - 1,
                   5LL << 30,
                   (6LL << 30) - 1,
                   1LL << 30,
                   {},
                   {},
                   ""}),
    test::PrintedName());

struct MultiCase {
    std::uint8_t mode;
    std::int64_t sourceSize, sliceSize;
    std::int32_t count;
    const char* error;
};

void PrintTo(const MultiCase& c, std::ostream* os) {
    *os << "mode " << int(c.mode) << " size " << c.sliceSize << " count " << c.count;
}

class CheckMulti : public ::testing::TestWithParam<MultiCase> {};

// Unlike the single-slice offsets, these numbers are never corrected for the user: a bad one
// raises an error and no box appears.
TEST_P(CheckMulti, RefusesNumbersThatCannotBePlanned) {
    const auto& c = GetParam();
    SliceJob job;
    job.mode = c.mode;
    job.sourceSize = c.sourceSize;
    job.sliceSize = c.sliceSize;
    job.sliceCount = c.count;
    FakeHost host;
    EXPECT_EQ(CaughtText([&] { CheckJob(job, host); }), c.error);
    EXPECT_TRUE(host.boxes.empty());
}

// Rows sit on both sides of each limit: size 1000 of 1000 passes and 1001 does not, count 9999
// passes and 10000 does not. The jmCount rows carry a slice size of 0 and still pass, so the size
// is judged only in jmMaxSize. A mode without checks, 7, passes as well.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckMulti,
    ::testing::Values(MultiCase{jmMaxSize, 1000, 1000, 0, ""},
                      MultiCase{jmMaxSize, 1000, 1001, 0,
                                "The slice size can't be greater than source file size."},
                      MultiCase{jmMaxSize, 1000, 0, 0, "The slice size must greater than zero."},
                      MultiCase{jmMaxSize, 1000, -4, 0, "The slice size must greater than zero."},
                      MultiCase{jmCount, 1000, 0, 9999, ""},
                      MultiCase{jmCount, 1000, 0, 10000, "Number of slices can't exceed 9,999."},
                      MultiCase{jmCount, 1000, 0, 0, ""}, MultiCase{7, 1000, 0, 0, ""}),
    test::PrintedName());

class CheckOverwriteTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    SliceJob job;
    FakeHost host;

    // Only fills in names and sizes; no source exists on disk. Each test then creates the files
    // that are to be in the way, named as the plan names them, such as part.002.
    void Plan(std::int32_t count) {
        job.mode = jmCount;
        job.sourceSize = 100;
        job.sliceCount = count;
        job.sliceName = dir / "part";
        job.batchPath = dir / "part.bat";
        PlanByCount(job);
    }
};

TEST_F(CheckOverwriteTest, NothingExistingAsksNothing) {
    Plan(5);
    EXPECT_TRUE(CheckOverwrite(job, host));
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(CheckOverwriteTest, AsksOnceAndOnlyYesGoesOn) {
    Plan(5);
    test::WriteFile(dir / "part.002", "old");
    test::WriteFile(dir / "part.004", "old");
    // Anything but mrYes cancels, including mrNone. The boxes are cleared in each round so that
    // the count of one proves a single question for two existing files.
    for (int answer : {mrNo, mrNone, mrCancel}) {
        host.boxes.clear();
        host.answers = {answer};
        EXPECT_EQ(CaughtText([&] { CheckOverwrite(job, host); }), "Slicing canceled by user.");
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, "One or more slice files already exist. Overwrite?");
        EXPECT_EQ(host.boxes[0].caption, "Warning");
        EXPECT_EQ(host.boxes[0].buttons, MsgButtons::YesNo);
    }
    host.answers = {mrYes};
    EXPECT_TRUE(CheckOverwrite(job, host));
    // Agreeing changes nothing on disk yet: the check only asks, and the old content is still
    // there when it returns.
    EXPECT_EQ(test::ReadFile(dir / "part.002"), "old");
}

// No slice exists here, so the question can only come from the batch file.
TEST_F(CheckOverwriteTest, ExistingBatchFileIsAskedAboutWhenOneWillBeWritten) {
    Plan(2);
    test::WriteFile(dir / "part.bat", "keep");
    host.answers = {mrNo};
    EXPECT_EQ(CaughtText([&] { CheckOverwrite(job, host); }), "Slicing canceled by user.");
    EXPECT_EQ(host.boxes.size(), 1u);
}

// The counterpart of the test above: with one slice, an existing part.bat is not in danger and
// must not cause a question.
TEST_F(CheckOverwriteTest, SingleTargetIgnoresTheBatchName) {
    Plan(1);
    test::WriteFile(dir / "part.bat", "keep");
    EXPECT_TRUE(CheckOverwrite(job, host));
    EXPECT_TRUE(host.boxes.empty());
}

} // namespace
} // namespace parvex
