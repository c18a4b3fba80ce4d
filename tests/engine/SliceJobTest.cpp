/*
 * Tests the job record and its helpers without slicing a file: the linked list of targets, the
 * texts of job errors, the reset, and the grouping of digits. AppendTarget adds a node at the end
 * and returns it, changing the head only when the list was empty. The nodes are given back by
 * FreeTargets, or by ResetJob when they hang on a job, and either way the head ends as null.
 */
#include "SliceJob.h"

#include "GroupDigits.h"

#include "ParamName.h"
#include <cstring>

#include <gtest/gtest.h>
#include <ostream>

namespace parvex {
namespace {

TEST(TargetList, AppendKeepsHeadAndLinksInOrder) {
    SliceTarget* head = nullptr;
    SliceTarget* first = AppendTarget(head, "a.001", 0, 10);
    EXPECT_EQ(head, first);
    SliceTarget* second = AppendTarget(head, "a.002", 10, 5);
    EXPECT_EQ(head, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(second->start, 10);
    EXPECT_EQ(second->size, 5);
    EXPECT_EQ(second->lastChunk, 0);
    EXPECT_EQ(CountTargets(head), 2);
    FreeTargets(head);
    EXPECT_EQ(head, nullptr);
    FreeTargets(head); // an empty list stays empty
    EXPECT_EQ(head, nullptr);
}

TEST(TargetList, LongNamesAreKeptWhole) {
    SliceTarget* head = nullptr;
    std::string name(300, 'n');
    AppendTarget(head, name, 0, 1);
    EXPECT_EQ(head->fileName, name);
    FreeTargets(head);
}

TEST(JobError, EveryRaiseSetsItsOwnIdentifier) {
    try {
        // This error is dropped without being read. If its identifier stayed behind, the next
        // raise would show the wrong text.
        RaiseJobError(idSliceSizeTooBig);
    } catch (const t_Error&) {
    }
    try {
        RaiseJobError(idTooManySlices);
    } catch (const t_Error& e) {
        EXPECT_EQ(JobErrorText(e), "Number of slices can't exceed 9,999.");
    }
    try {
        RaiseComposed("composed text");
    } catch (const t_Error& e) {
        // Identifier 0 marks an error that brings its finished text with it instead of one looked
        // up by number.
        EXPECT_EQ(e.id, 0);
        EXPECT_EQ(JobErrorText(e), "composed text");
    }
}

TEST(JobRecord, ResetLeavesEveryFieldZero) {
    SliceJob job;
    job.mode = jmCount;
    job.sourceSize = job.firstByte = job.lastByte = job.sliceSize = 7;
    job.sliceCount = 3;
    job.sourcePath = job.sourceName = job.sliceName = job.batchPath = "x";
    job.batchCreated = true;
    AppendTarget(job.targets, "x.001", 0, 7);
    ResetJob(job);
    EXPECT_EQ(job.mode, jmSingle);
    EXPECT_EQ(job.sourceSize + job.firstByte + job.lastByte + job.sliceSize, 0);
    EXPECT_EQ(job.sliceCount, 0);
    EXPECT_TRUE(job.sourcePath.empty() && job.sourceName.empty() && job.sliceName.empty() &&
                job.batchPath.empty());
    EXPECT_EQ(job.targets, nullptr);
    EXPECT_EQ(job.notifyWindow, nullptr);
    EXPECT_FALSE(job.batchCreated);
}

struct GroupCase {
    const char* in;
    // The room for the result including its closing zero. Grouped in full, "1234567" needs 9
    // characters and the zero, so 10. Capacity 9 leaves room for one comma, set from the right:
    // "1234,567". Capacity 8 just holds the digits and gets none.
    int capacity;
    const char* out;
};

void PrintTo(const GroupCase& c, std::ostream* os) {
    *os << '"' << c.in << "\" capacity " << c.capacity;
}

class GroupDigitsTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupDigitsTest, GroupsWithinCapacity) {
    // Larger than each capacity in the table, so the capacity passed in is the limit under test,
    // not the size of the array.
    char buffer[64] = {};
    std::strcpy(buffer, GetParam().in);
    EXPECT_STREQ(GroupDigits(buffer, GetParam().capacity), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GroupDigitsTest,
    ::testing::Values(GroupCase{"1234567", 32, "1,234,567"}, GroupCase{"123", 32, "123"},
                      GroupCase{"1000", 32, "1,000"}, GroupCase{"1234.5678", 32, "1,234.5678"},
                      GroupCase{"0", 32, "0"}, GroupCase{"", 32, ""},
                      GroupCase{"9223372036854775807", 32, "9,223,372,036,854,775,807"},
                      GroupCase{"-123456", 32, "-123,456"}, GroupCase{"-123", 32, "-123"},
                      GroupCase{"1234567", 8, "1234567"}, GroupCase{"1234567", 9, "1234,567"}),
    test::PrintedName());

TEST(GroupedNumber, LargestValueFitsTheReportCapacity) {
    // 19 digits and 6 commas make 25 characters, the longest text a non-negative 64-bit value can
    // give.
    EXPECT_EQ(GroupedNumber(INT64_MAX), "9,223,372,036,854,775,807");
    EXPECT_EQ(GroupedNumber(2500000000), "2,500,000,000");
}

} // namespace
} // namespace parvex
