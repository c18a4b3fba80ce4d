/*
 * Compares report text with the exact lines expected, for slicing, for joining and for the elapsed
 * time. Slice jobs are planned before their header is made, since the planner supplies the count
 * and the targets; join jobs are filled by hand. The expected strings carry the column layout, so
 * one blank more or less fails a test.
 */
#include "Report.h"

#include "EngineTestUtil.h"
#include "JoinReport.h"
#include "Planning.h"

#include <gtest/gtest.h>
#include <ostream>

namespace parvex {
namespace {

TEST(Report, MaximumSizeHeaderLinesUpItsColumns) {
    SliceJob job;
    job.mode = jmMaxSize;
    job.sourcePath = "/data/big.iso";
    job.sourceSize = 2500000000LL;
    job.sliceSize = 1000000000LL;
    job.sliceName = "/out/part";
    job.batchPath = "/out/part.bat";
    // The plan supplies the slice count: 2,500,000,000 by 1,000,000,000 is two full slices and a
    // half one, so 3.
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

TEST(Report, SingleSliceHeaderEndsAllNumbersInColumn30) {
    SliceJob job;
    job.mode = jmSingle;
    job.sourcePath = "/d/s";
    job.sourceSize = 5000;
    job.firstByte = 1000;
    job.lastByte = 1999;
    // Both end bytes count, so 1000 to 1999 is 1,000 bytes.
    job.sliceSize = 1000;
    job.sliceName = "/d/cut";
    PlanTargets(job);
    // Number labels take 12 characters and the values are right-aligned in the next 18, which ends
    // them in column 30. This mode has no slice count and no concatenation line.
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
    // Index 7 is the heading above the slice list, singular because there is one slice.
    EXPECT_EQ(lines[7], " Slice File:");
}

TEST(Report, LongNamePushesTheSizeRight) {
    SliceTarget t;
    t.fileName = "/x/a-very-long-slice-name.001";
    t.size = 12;
    // The name has at least 16 columns and the size 14, so a 26-character name is printed whole
    // and the line grows to 40.
    EXPECT_EQ(SliceReportLine(t), "a-very-long-slice-name.001            12");
}

TEST(Report, UnknownModeIs510) {
    SliceJob job;
    job.mode = 9;
    EXPECT_EQ(test::CaughtText([&] { ReportHeaderLines(job); }), "Invalid job mode.");
}

} // namespace
} // namespace parvex

namespace parvex {
namespace {

struct ElapsedCase {
    const char* name;
    std::uint32_t seconds;
    const char* text;
};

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
    // The joined size is added up from the slices: 1,000,000,000 + 500,000,000.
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
    EXPECT_EQ(JoinReportHeaderLines(job), want);
    // The check word is right-aligned in 9 columns, under a heading of the same width.
    job.set.slices[0].check = SliceCheck::Ok;
    job.set.slices[1].check = SliceCheck::Damaged;
    EXPECT_EQ(JoinSliceLine(job.set.slices[0]), "        part.001 1,000,000,000       OK");
    EXPECT_EQ(JoinSliceLine(job.set.slices[1]), "        part.002   500,000,000  damaged");

    // A check of one slice without a checksum file, and no joined file to check.
    job.verifyOnly = true;
    job.set.checksumPath.clear();
    job.set.slices.resize(1);
    // NotChecked leaves the column out altogether, without trailing blanks.
    job.set.slices[0].check = SliceCheck::NotChecked;
    // verifyOnly changes the title and drops the joined file's line, while the joined size stays.
    want = {"Slices verified:",
            "",
            " Joined size:     1,000,000,000",
            " Slice count:                 1",
            " Checksum file: none, the content is not verified",
            " Slice File:",
            "            Name          Size    Check"};
    EXPECT_EQ(JoinReportHeaderLines(job), want);
    EXPECT_EQ(JoinSliceLine(job.set.slices[0]), "        part.001 1,000,000,000");
}

class ElapsedText : public ::testing::TestWithParam<ElapsedCase> {};

// The window's label and the terminal's progress line show the same text.
TEST_P(ElapsedText, HasTwoDigitFieldsAndHoursFromOneHourOn) {
    EXPECT_EQ(FormatElapsed(GetParam().seconds), GetParam().text);
}

// From 3600 seconds on an hour field appears, which has at least two digits and grows when needed.
// 4294967295 is the largest 32-bit value: 1193046 hours are 4294965600 seconds, and the 1695 left
// are 28 minutes and 15 seconds.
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
