#include "CopyPace.h"

#include <gtest/gtest.h>

namespace parvex {
namespace {

using std::chrono::milliseconds;
using test::MiB;

// The copies are sized so that one takes about 100 ms at the rate measured.
TEST(CopyPace, SizesCopiesFromTheMeasuredRate) {
    CopyPace pace(MiB, 8 * MiB);
    EXPECT_EQ(pace.Next(), MiB);
    // 10 MB/s, a slow stick: 1 MiB took 100 ms, it stays at 1 MiB.
    pace.Done(MiB, milliseconds(100));
    EXPECT_EQ(pace.Next(), MiB);
    // A fast disk: doubled at each copy up to the largest.
    for (std::int64_t expected : {2 * MiB, 4 * MiB, 8 * MiB, 8 * MiB}) {
        pace.Done(pace.Next(), milliseconds(1));
        EXPECT_EQ(pace.Next(), expected);
    }
    // The medium slows down (its cache is full): 8 MiB took 800 ms, so 1 MiB next.
    pace.Done(8 * MiB, milliseconds(800));
    EXPECT_EQ(pace.Next(), MiB);
    // Half the smallest's rate: never below the smallest copy.
    pace.Done(MiB, milliseconds(400));
    EXPECT_EQ(pace.Next(), MiB);
}

// Too quick to measure counts as fast; an empty copy tells nothing.
TEST(CopyPace, ACopyTooQuickToMeasureGrowsTheNext) {
    CopyPace pace(MiB, 8 * MiB);
    pace.Done(MiB, std::chrono::nanoseconds(0));
    EXPECT_EQ(pace.Next(), 2 * MiB);
    pace.Done(0, milliseconds(1000));
    EXPECT_EQ(pace.Next(), 2 * MiB);
}

} // namespace
} // namespace parvex
