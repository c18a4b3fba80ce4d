/*
 * Pins the exact text of the slicing and joining reports: headers, one row per slice, loss
 * messages, failure verdicts and elapsed times. The tests fill job structures by hand and compare
 * the returned lines as whole strings, so a changed space fails as surely as a changed word. The
 * slicing tests run a planner first where the header depends on planned targets. Most joining
 * tests start from one shared four-slice job and then mark its slices missing, damaged or of
 * another size. The tables reuse one test body for many states, with each row carrying its
 * expected text.
 */
#include "Report.h"

#include "EngineTestUtil.h"
#include "JoinReport.h"
#include "Par2ReadSet.h"
#include "Planning.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace parvex {
namespace {

// 2,500,000,000 bytes at 1,000,000,000 a slice round up to 3 slices, which PlanBySize must work
// out before the header can count them. A slice row holds the name right-aligned in 16 columns, a
// space, and the size right-aligned in 13, so "part.001" gets eight leading spaces and the row
// ends in column 30 under "Size".
TEST(Report, MaximumSizeHeaderLinesUpItsColumns) {
    SliceJob job;
    job.mode = jmMaxSize;
    job.sourcePath = "/data/big.iso";
    job.sourceSize = 2500000000LL;
    job.sliceSize = 1000000000LL;
    job.sliceName = "/out/part";
    job.batchPath = "/out/part.bat";
    PlanBySize(job);
    std::vector<std::string> want = {
        "File sliced by maximum size:",    "",
        " Source file: /data/big.iso",     " Source size:     2,500,000,000",
        " Slice count:                 3", " Slice size:     1,000,000,000",
        " Concatenation file: part.bat",   " Slice Files:",
        "            Name          Size",
    };
    EXPECT_EQ(ReportHeaderLines(job), want);
    EXPECT_EQ(SliceReportLine(*job.targets), "        part.001 1,000,000,000");
}

// Each label here is 12 characters wide and its number is right-aligned in the next 18 columns.
// "Source size:" reaches that width without the leading space that " First byte:" needs. Both ends
// of the range are included: 1999 - 1000 + 1 = 1000 bytes. Neither a slice count nor a
// concatenation file is listed in this mode.
TEST(Report, SingleSliceHeaderEndsAllNumbersInColumn30) {
    SliceJob job;
    job.mode = jmSingle;
    job.sourcePath = "/d/s";
    job.sourceSize = 5000;
    job.firstByte = 1000;
    job.lastByte = 1999;
    job.sliceSize = 1000;
    job.sliceName = "/d/cut";
    PlanTargets(job);
    std::vector<std::string> want = {
        "File sliced by start and end byte values:",
        "",
        "Source file: /d/s",
        "Source size:             5,000",
        " First byte:             1,000",
        "  Last byte:             1,999",
        " Slice size:             1,000",
        " Slice File:",
        "            Name          Size",
    };
    EXPECT_EQ(ReportHeaderLines(job), want);
}

TEST(Report, CountHeaderNamesItsMode) {
    SliceJob job;
    job.mode = jmCount;
    job.sliceCount = 1;
    job.sourceSize = 10;
    job.sliceName = "/o/p";
    job.batchPath = "/o/p.bat";
    PlanByCount(job);
    auto lines = ReportHeaderLines(job);
    EXPECT_EQ(lines.front(), "File sliced by count:");
    EXPECT_EQ(lines[7], " Slice File:");
}

// The name has 26 characters, more than its 16 columns, and must neither be cut nor eat into the
// size field. The size keeps its separating space and 13 columns, so the row grows to 40
// characters.
TEST(Report, LongNamePushesTheSizeRight) {
    SliceTarget t;
    t.fileName = "/x/a-very-long-slice-name.001";
    t.size = 12;
    EXPECT_EQ(SliceReportLine(t), "a-very-long-slice-name.001            12");
}

// The mode is set to a value the header has no title for. CaughtText hands back the message of the
// exception, which is what gets compared.
TEST(Report, UnknownModeIs510) {
    SliceJob job;
    job.mode = 9;
    EXPECT_EQ(test::CaughtText([&] { ReportHeaderLines(job); }), "Invalid job mode.");
}

} // namespace
} // namespace parvex

namespace parvex {
namespace {

// A row of the ElapsedText table at the end of the file; name becomes the suffix of the generated
// test's name.
struct ElapsedCase {
    const char* name;
    std::uint32_t seconds;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ElapsedCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const ElapsedCase& c, std::ostream* os) {
    *os << c.seconds << " s";
}

// The join's report keeps the slice report's columns, a check column beside them.
TEST(JoinReport, HeaderAndSliceLinesLineUpTheirColumns) {
    JoinJob job;
    job.outputPath = "/out/big.iso";
    job.set.checksumPath = "/out/part.sha256";
    job.set.slices.resize(2);
    job.set.slices[0].fileName = "/out/part.001";
    job.set.slices[0].size = 1000000000LL;
    job.set.slices[1].fileName = "/out/part.002";
    job.set.slices[1].size = 500000000LL;
    std::vector<std::string> want = {
        "File joined from slices:",
        "",
        " Joined file: /out/big.iso",
        " Joined size:     1,500,000,000",
        " Slice count:                 2",
        " Checksum file: part.sha256",
        " Slice Files:",
        "            Name          Size    Check",
    };
    // The joined size is not set anywhere in the job: it is the sum of the slices, 1,000,000,000 +
    // 500,000,000.
    EXPECT_EQ(JoinReportHeaderLines(job), want);
    // The check is right-aligned in nine columns after the size, so "OK" and "damaged" both end
    // under the heading "Check".
    job.set.slices[0].check = SliceCheck::Ok;
    job.set.slices[1].check = SliceCheck::Damaged;
    EXPECT_EQ(JoinSliceLine(job.set.slices[0]), "        part.001 1,000,000,000       OK");
    EXPECT_EQ(JoinSliceLine(job.set.slices[1]), "        part.002   500,000,000  damaged");

    // A check of one slice without a checksum file, and no joined file to check.
    job.verifyOnly = true;
    // The same job is reused, so what the first half set must be undone: the checksum path, the
    // second slice and the OK mark. The output path stays, which shows that verifyOnly alone drops
    // the " Joined file:" line.
    job.set.checksumPath.clear();
    job.set.slices.resize(1);
    job.set.slices[0].check = SliceCheck::NotChecked;
    want = {"Slices verified:",
            "",
            " Joined size:     1,000,000,000",
            " Slice count:                 1",
            " Checksum file: none, the content is not verified",
            " Slice File:",
            "            Name          Size    Check"};
    EXPECT_EQ(JoinReportHeaderLines(job), want);
    // An unchecked slice gets no check text and no trailing spaces; its row stops at the size.
    EXPECT_EQ(JoinSliceLine(job.set.slices[0]), "        part.001 1,000,000,000");
}

// Four slices of 1,000 bytes, the last of 500, in /set, with a checksum file; recovery files
// of one block per slice and two recovery blocks when asked for.
JoinJob FourSliceJob(bool recovery) {
    JoinJob job;
    job.outputPath = "/set/big.iso";
    job.set.base = "/set/part";
    job.set.checksumPath = "/set/part.sha256";
    for (int n = 1; n <= 4; ++n) {
        JoinSlice slice;
        slice.fileName = "/set/part.00" + std::to_string(n);
        slice.size = n == 4 ? 500 : 1000;
        job.set.slices.push_back(slice);
    }
    // Without recovery files the job has no set to compare against, which the tests of the plain
    // join rely on.
    if (!recovery) return job;
    auto set = std::make_shared<Par2ReadSet>();
    // The block is as long as a full slice, so each slice costs one block when lost, the 500-byte
    // last one included. Lost slices and lost blocks can then be counted alike.
    set->blockSize = 1000;
    for (const JoinSlice& slice : job.set.slices) {
        Par2FileEntry file;
        // Drops the five characters of "/set/": the recovery set knows its files by bare name,
        // such as "part.001". The lengths are taken now, so a test that later alters a slice's
        // size makes it differ from the set.
        file.name = slice.fileName.substr(5);
        file.length = static_cast<std::uint64_t>(slice.size);
        set->files.push_back(file);
    }
    // Exponent 1 is there twice on purpose. A repeated block adds nothing to a rebuild, so three
    // entries must count as 2 recovery blocks.
    for (std::uint32_t e : {0u, 1u, 1u})
        set->recovery.push_back(Par2RecoveryBlock{e, "/set/part.vol0+2.par2", 0, 1068});
    job.set.recovery = set;
    job.set.recoveryFiles = {"/set/part.par2", "/set/part.vol0+2.par2"};
    return job;
}

struct LossCase {
    const char* name;
    std::vector<int> missing;   // slice numbers not there
    std::vector<int> wrongSize; // there, at another length than the recovery files give
    std::string text;
};

void PrintTo(const LossCase& c, std::ostream* os) {
    *os << c.name;
}

class SetLosses : public ::testing::TestWithParam<LossCase> {};

// What the listing alone tells: the recovery files hold two distinct blocks.
TEST_P(SetLosses, NameWhatIsLostAndWhetherTheRecoveryFilesReachIt) {
    JoinJob job = FourSliceJob(true);
    // The table numbers slices from 1, as their file names do, while the vector counts from 0.
    for (int n : GetParam().missing)
        job.set.slices[n - 1u].missing = true;
    // Only the listed size changes, not the length in the recovery set: part.004 becomes 503 bytes
    // against 500.
    for (int n : GetParam().wrongSize)
        job.set.slices[n - 1u].size += 3;
    EXPECT_EQ(SetLossesText(job.set), GetParam().text);
    // A whole set has no loss line in its header, so there is nothing more to look for.
    if (GetParam().text.empty()) return;
    std::vector<std::string> header = JoinReportHeaderLines(job);
    // The loss line stands just above the last two header lines, the " Slice Files:" title and the
    // column headings, and is indented by one space.
    EXPECT_EQ(header[header.size() - 3], " " + GetParam().text);
}

// MissingAndWrongSize loses 2 blocks and has exactly 2 to rebuild them with, the limit of what can
// be reached. TooMany loses 3; it would wrongly pass as repairable if the repeated exponent were
// counted.
INSTANTIATE_TEST_SUITE_P(
    Table, SetLosses,
    ::testing::Values(
        LossCase{"Whole", {}, {}, ""},
        LossCase{
            "OneMissing", {3}, {}, "Lost: part.003 (missing). The recovery files can rebuild it."},
        LossCase{"MissingAndWrongSize",
                 {2},
                 {4},
                 "Lost: part.002 (missing), part.004 (wrong size). The recovery files can "
                 "rebuild them."},
        LossCase{"TooMany",
                 {1, 2, 3},
                 {},
                 "Lost: part.001 (missing), part.002 (missing), part.003 (missing). The recovery "
                 "files cannot rebuild them: 3 blocks are lost, 2 recovery blocks are there."}),
    [](const auto& info) { return std::string(info.param.name); });

// Only recovery files give a slice's expected length, so a size of 7 cannot be recognised as wrong
// here.
TEST(SetLosses, ASetWithoutRecoveryFilesTellsNothing) {
    JoinJob job = FourSliceJob(false);
    job.set.slices[1].size = 7;
    EXPECT_EQ(SetLossesText(job.set), "");
}

// Many lost slices are counted, not all named.
TEST(SetLosses, NamesFiveAndCountsTheRest) {
    // Slices 5 to 9 are added after the recovery set was built and are not among its four files.
    // Nine slices are therefore lost, five named and 4 more counted, but only 4 blocks.
    JoinJob job = FourSliceJob(true);
    for (int n = 5; n <= 9; ++n) {
        JoinSlice slice;
        slice.fileName = "/set/part.00" + std::to_string(n);
        slice.missing = true;
        job.set.slices.push_back(slice);
    }
    for (JoinSlice& slice : job.set.slices)
        slice.missing = true;
    EXPECT_TRUE(SetLossesText(job.set).starts_with(
        "Lost: part.001 (missing), part.002 (missing), part.003 (missing), part.004 (missing), "
        "part.005 (missing) and 4 more. The recovery files cannot rebuild them: 4 blocks are "
        "lost,"))
        << SetLossesText(job.set);
}

// While a join goes, nothing is called joined: it may yet fail.
TEST(JoinReport, RunHeaderOfAJoinCallsNothingJoined) {
    JoinJob job = FourSliceJob(false);
    std::vector<std::string> want = {
        "Joining slices:",
        "",
        " Output file: /set/big.iso",
        " Total size:              3,500",
        " Slice count:                 4",
        " Checksum file: part.sha256",
        " Slice Files:",
        "            Name          Size    Check",
    };
    EXPECT_EQ(JoinRunHeaderLines(job), want);
    // A check makes no output that could still fail to appear, so its running and final headers
    // are the same. A repair is set on top of verifyOnly and does need two titles, one for the
    // work under way and one for its end.
    job.verifyOnly = true;
    EXPECT_EQ(JoinRunHeaderLines(job), JoinReportHeaderLines(job));
    job.repair = true;
    EXPECT_EQ(JoinRunHeaderLines(job).front(), "Repairing slices:");
    EXPECT_EQ(JoinReportHeaderLines(job).front(), "Slices repaired:");
}

struct FailedCase {
    const char* name;
    bool recovery;
    bool repairOnly;
    // One mark a slice: '.' not read, 'o' OK, 'm' missing, 'd' damaged.
    std::string marks;
    bool wholeDamaged;
    std::vector<std::string> end; // the lines after the table
};

void PrintTo(const FailedCase& c, std::ostream* os) {
    *os << c.name;
}

class FailedJoinReport : public ::testing::TestWithParam<FailedCase> {};

// A failed join reads as a check: every slice with what was found of it, then the verdict.
TEST_P(FailedJoinReport, ListsEverySliceThenTheVerdict) {
    const FailedCase& c = GetParam();
    JoinJob job = FourSliceJob(c.recovery);
    // A repair without a join is the two flags together; with both false the job is a join.
    job.verifyOnly = job.repair = c.repairOnly;
    job.recoveryChecked = c.recovery;
    if (c.recovery) {
        // Each lost slice is one block in this job, so the marks give the block count directly:
        // "dmmo" has two 'm' and one 'd', which makes 3.
        job.lostBlocks = static_cast<std::size_t>(std::count(c.marks.begin(), c.marks.end(), 'm') +
                                                  std::count(c.marks.begin(), c.marks.end(), 'd'));
        job.recoveryBlocks = 2;
    }
    if (c.wholeDamaged) job.wholeCheck = SliceCheck::Damaged;
    for (std::size_t i = 0; i < 4; ++i)
        job.set.slices[i].check = c.marks[i] == 'o'   ? SliceCheck::Ok
                                  : c.marks[i] == 'm' ? SliceCheck::Missing
                                  : c.marks[i] == 'd' ? SliceCheck::Damaged
                                                      : SliceCheck::NotChecked;
    std::vector<std::string> lines = JoinFailedReportLines(job);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], c.repairOnly ? "Slices not repaired:" : "File not joined:");
    // " Joined file:" and " Joined size:" belong to a join that succeeded and must not show up
    // after a failure.
    for (const std::string& line : lines)
        EXPECT_FALSE(line.starts_with(" Joined")) << line;
    // The rows are found through the column headings, as the number of header lines varies with
    // the job. The assertion has to come before table + 1 is formed.
    auto table = std::find(lines.begin(), lines.end(), "            Name          Size    Check");
    ASSERT_NE(table, lines.end());
    std::vector<std::string> rows(table + 1, table + 5);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(rows[i], JoinSliceLine(job.set.slices[i]));
    EXPECT_EQ(std::vector<std::string>(table + 5, lines.end()), c.end);
    // The terminal shows the lines of the slices it has reported already only once.
    std::vector<std::string> rest = JoinFailedEndLines(job, 3);
    // With three slices already reported, the end starts at the row of the fourth and goes on with
    // the same verdict as the full report.
    EXPECT_EQ(rest.front(), rows[3]);
    EXPECT_EQ(std::vector<std::string>(rest.begin() + 1, rest.end()), c.end);
}

// In "od.." the unread slices are not counted as lost, only the damaged one. RebuildFailed loses 1
// block with 2 at hand, so the sentence about what cannot be rebuilt is absent, while TooMuchLost
// with 3 against 2 has it. WholeDoesNotMatch has four good slices and fails on the check of the
// whole alone.
INSTANTIATE_TEST_SUITE_P(
    Table, FailedJoinReport,
    ::testing::Values(
        FailedCase{"DamagedSliceStopsTheCopy",
                   false,
                   false,
                   "od..",
                   false,
                   {"", "Not joined: 1 damaged slice.", "", "*** File joining failed. ***"}},
        FailedCase{"WriteErrorBeforeAnyCheck",
                   false,
                   false,
                   "....",
                   false,
                   {"", "*** File joining failed. ***"}},
        FailedCase{"WholeDoesNotMatch",
                   false,
                   false,
                   "oooo",
                   true,
                   {"", "Not joined: the slices together do not match the checksum file.", "",
                    "*** File joining failed. ***"}},
        FailedCase{"TooMuchLost",
                   true,
                   false,
                   "dmmo",
                   false,
                   {"", "Not joined: 3 missing or damaged slices.",
                    "The recovery files cannot rebuild what is lost: 3 blocks are lost, 2 "
                    "recovery blocks are there.",
                    "", "*** File joining failed. ***"}},
        // The recovery files would have reached it, but the rebuild failed (a damaged
        // recovery block, say): no claim that they can.
        FailedCase{
            "RebuildFailed",
            true,
            false,
            "omoo",
            false,
            {"", "Not joined: 1 missing or damaged slice.", "", "*** File joining failed. ***"}},
        FailedCase{"RepairTooMuchLost",
                   true,
                   true,
                   "mmmo",
                   false,
                   {"", "Not repaired: 3 missing or damaged slices.",
                    "The recovery files cannot rebuild what is lost: 3 blocks are lost, 2 "
                    "recovery blocks are there.",
                    "", "*** Repairing the slices failed. ***"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A rebuild that failed says why; the box names what was lost as well.
TEST(JoinReport, ErrorTextNamesTheLostSlicesItDoesNotName) {
    JoinJob job = FourSliceJob(true);
    job.set.slices[1].check = SliceCheck::Missing;
    job.set.slices[3].check = SliceCheck::Damaged;
    EXPECT_EQ(JoinErrorText(job, "The rebuild failed."),
              "The rebuild failed.\nLost slices: \"/set/part.002\" (missing), \"/set/part.004\" "
              "(damaged).");
    // This text already names both lost slices, so it must come back unchanged instead of listing
    // them twice. With no slice marked lost, as in the last check, nothing is added either.
    const std::string naming = "Too much is lost: \"/set/part.002\" (missing), \"/set/part.004\" "
                               "(damaged).";
    EXPECT_EQ(JoinErrorText(job, naming), naming);
    EXPECT_EQ(JoinErrorText(FourSliceJob(false), "Disk full."), "Disk full.");
}

class ElapsedText : public ::testing::TestWithParam<ElapsedCase> {};

// The window's label and the terminal's progress line show the same text.
TEST_P(ElapsedText, HasTwoDigitFieldsAndHoursFromOneHourOn) {
    EXPECT_EQ(FormatElapsed(GetParam().seconds), GetParam().text);
}

// 3599 and 3600 stand on both sides of the point where the hours appear. Hours have at least two
// digits but no upper width, so the largest 32-bit value fits: 1193046 hours take 4294965600
// seconds, and the remaining 1695 are 28:15.
INSTANTIATE_TEST_SUITE_P(Table, ElapsedText,
                         ::testing::Values(ElapsedCase{"Zero", 0, "00:00"},
                                           ElapsedCase{"Seconds", 59, "00:59"},
                                           ElapsedCase{"Minutes", 65, "01:05"},
                                           ElapsedCase{"LastBeforeAnHour", 3599, "59:59"},
                                           ElapsedCase{"OneHour", 3600, "01:00:00"},
                                           ElapsedCase{"HundredHours", 360000, "100:00:00"},
                                           ElapsedCase{"Largest", 4294967295u, "1193046:28:15"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace parvex
