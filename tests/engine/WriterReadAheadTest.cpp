// Small slices are read ahead: one read of the source serves many of them. The slices must
// still be exactly the planned bytes, on both copy paths and where small chunks alternate
// with chunks the kernel copies, and nothing beyond the plan may be read.
#include "EngineTestUtil.h"
#include "Planning.h"
#include "SliceWriter.h"
#include "SysCalls.h"

#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

namespace parvex {
namespace {

using test::MiB;
using test::TempDir;

int gReads = 0;
std::int64_t gBytesRead = 0;
ssize_t CountingRead(int fd, void* buf, size_t n) {
    ssize_t got = ::read(fd, buf, n);
    ++gReads;
    if (got > 0) gBytesRead += got;
    return got;
}

struct ReadAheadCase {
    const char* name;
    std::int64_t sourceSize;
    std::uint8_t mode;
    std::int64_t number; // slice size, slice count, or first byte of a 1,000-byte range
    CopyPath path;
    int mostReads;          // reads of the source at most
    std::int64_t mostBytes; // bytes read at most; 0: no limit
};

void PrintTo(const ReadAheadCase& c, std::ostream* os) {
    *os << c.name;
}

class WriterReadAhead : public ::testing::TestWithParam<ReadAheadCase> {
  protected:
    TempDir dir;
    SliceJob job;
    test::FakeHost host;
    test::RecordingTarget receiver;
    bool cancel = false;

    void SetUp() override { gReads = 0, gBytesRead = 0; }
    void TearDown() override { sys::ResetCalls(); }
};

TEST_P(WriterReadAhead, WritesThePlannedBytesWithFewReads) {
    const ReadAheadCase& c = GetParam();
    const std::string data = test::PatternBytes(static_cast<std::size_t>(c.sourceSize), 3);
    test::WriteFile(dir / "src", data);
    test::FillJob(job, dir / "src", c.sourceSize, dir / "p", dir / "p.bat", &receiver);
    job.mode = c.mode;
    job.sliceSize = c.number;
    job.sliceCount = static_cast<std::int32_t>(c.number);
    job.firstByte = c.number;
    job.lastByte = c.number + 999;
    if (c.mode == jmSingle) job.sliceName = dir / "one.bin";
    PlanTargets(job);
    WriteOptions options;
    options.copyPath = c.path;
    sys::Calls().read = CountingRead;

    ASSERT_EQ(test::CaughtText([&] { WriteSlices(job, &cancel, host, options); }), "");
    sys::ResetCalls();

    int slices = 0;
    for (const SliceTarget* t = job.targets; t; t = t->next, ++slices)
        ASSERT_EQ(test::ReadFile(t->fileName), data.substr(static_cast<std::size_t>(t->start),
                                                           static_cast<std::size_t>(t->size)))
            << t->fileName;
    EXPECT_GT(slices, 0);
    EXPECT_LE(gReads, c.mostReads);
    if (c.mostBytes > 0) {
        EXPECT_LE(gBytesRead, c.mostBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriterReadAhead,
    ::testing::Values(
        // 1,000 slices of 1,000 bytes: one read for all of them, where there were 1,000.
        ReadAheadCase{"ThousandSmallSlices", 1000000, jmCount, 1000, CopyPath::ReadWrite, 1, 0},
        ReadAheadCase{"ThousandSmallSlicesKernelPath", 1000000, jmCount, 1000, CopyPath::Auto, 1,
                      0},
        // 3,000 slices of 1,000 bytes across the 1 MiB buffer: the bytes of a slice cut by the
        // buffer's end are kept and the source is read on after them, never twice.
        ReadAheadCase{"AcrossTheBuffersEnd", 3000000, jmCount, 3000, CopyPath::ReadWrite, 3,
                      3000000},
        // Each slice a kernel-copied MiB and a small rest: the rest is read ahead, and the
        // next slice's MiB is copied from where that rest ended, not from where the read
        // ahead stopped.
        ReadAheadCase{"SmallRestsBetweenKernelChunks", 5 * MiB + 7, jmMaxSize, MiB + 1000,
                      CopyPath::Auto, 100, 0},
        ReadAheadCase{"SmallRestsReadWrite", 5 * MiB + 7, jmMaxSize, MiB + 1000,
                      CopyPath::ReadWrite, 100, 0},
        // One range in the middle: nothing beyond it is read.
        ReadAheadCase{"RangeInTheMiddle", 4 * MiB, jmSingle, 2 * MiB + 5, CopyPath::ReadWrite, 1,
                      1000}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace parvex
