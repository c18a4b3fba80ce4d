/*
 * Checks the status text, percentage and title shown for a running job, and the planned bytes
 * summed over a slice list. One table feeds the same byte counts to RunStatusText and RunPercent,
 * so a row pins both results for one state of the job. Plain tests cover RunTitle and
 * PlannedBytes.
 */
#include "RunStatus.h"

#include "SliceJob.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace parvex {
namespace {

constexpr std::int64_t kMiB = 1048576;

struct StatusCase {
    const char* label;
    std::int64_t done;
    std::int64_t planned;
    std::uint32_t seconds;
    int percent;
    std::string status;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.label;
}

class RunStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(RunStatusTest, ShowsRateTimeLeftAndShare) {
    const StatusCase& c = GetParam();
    EXPECT_EQ(RunStatusText(c.done, c.planned, c.seconds), c.status);
    EXPECT_EQ(RunPercent(c.done, c.planned), c.percent);
}

// The time left rounds up: in LeftRoundsUp 7 MiB at 3 MiB/s is 2.33 seconds, shown as 00:03.
// SlowHugeJob pins an upper limit, as 1193046:28:15 is 4294967295 seconds, the largest 32-bit
// count. In HugeJob done times 100 would not fit in 64 bits, yet the share must be 50.
INSTANTIATE_TEST_SUITE_P(
    Table, RunStatusTest,
    ::testing::Values(
        StatusCase{"BeforeTheFirstSecond", 5 * kMiB, 100 * kMiB, 0, 5, ""},
        StatusCase{"NothingCopiedYet", 0, 100 * kMiB, 3, 0, "0.0 MiB/s"},
        StatusCase{"ATenthInTenSeconds", 10 * kMiB, 100 * kMiB, 10, 10, "1.0 MiB/s, 01:30 left"},
        StatusCase{"LeftRoundsUp", 3 * kMiB, 10 * kMiB, 1, 30, "3.0 MiB/s, 00:03 left"},
        StatusCase{"HalfMiBPerSecond", 3 * kMiB, 10 * kMiB, 2, 30, "1.5 MiB/s, 00:05 left"},
        StatusCase{"AllCopied", 100 * kMiB, 100 * kMiB, 7, 100, "14.3 MiB/s, 00:00 left"},
        StatusCase{"HoursLeft", kMiB, 7200 * kMiB, 1, 0, "1.0 MiB/s, 01:59:59 left"},
        StatusCase{"NothingPlanned", 0, 0, 1, 100, "0.0 MiB/s"},
        StatusCase{"HugeJob", INT64_C(1) << 62, INT64_MAX, 1, 50,
                   "4398046511104.0 MiB/s, 00:01 left"},
        StatusCase{"SlowHugeJob", 1, INT64_MAX, 1, 0, "0.0 MiB/s, 1193046:28:15 left"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RunStatus, TitleShowsThePercentBeforeTheName) {
    EXPECT_EQ(RunTitle(37), "37% \u2014 Parvex");
    EXPECT_EQ(RunTitle(0), "0% \u2014 Parvex");
    EXPECT_EQ(RunTitle(5, "Join slices"), "5% \u2014 Join slices");
}

TEST(RunStatus, PlannedBytesAddTheSlices) {
    SliceTarget* head = nullptr;
    AppendTarget(head, "/o/p.001", 0, 10);
    AppendTarget(head, "/o/p.002", 10, 10);
    AppendTarget(head, "/o/p.003", 20, 5);
    // The sum is taken before the list is freed: 10 + 10 + 5 is 25. A null head is an empty list.
    const std::int64_t planned = PlannedBytes(head);
    FreeTargets(head);
    EXPECT_EQ(planned, 25);
    EXPECT_EQ(PlannedBytes(nullptr), 0);
}

} // namespace
} // namespace parvex
