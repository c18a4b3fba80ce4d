/*
 * Splits a source of a little over 3 MiB into two slices while system calls fail, move too little
 * or are refused. Replacements go into the table behind sys::Calls() and are steered by the shared
 * gCalls, gFailOnCall and gErrno, which SetUp clears before a test installs its own values. Real
 * faults must end the job with a text naming the file, while mere detours must leave files and
 * progress messages as they were. The last group meets a true file size limit in a child process.
 */
#include "ChildProcess.h"
#include "EngineTestUtil.h"
#include "FailingCalls.h"
#include "Planning.h"
#include "SliceWriter.h"
#include "SysCalls.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace parvex {
namespace {

using test::CaughtText;
using test::MiB;
using test::TempDir;

using test::FailingRead;
using test::FailingWrite;
using test::gCalls;
using test::gErrno;
using test::gFailOnCall;
// Stores nothing and sets no errno, so a writer that only retried would loop for ever; the reason
// in the error text has to come from the writer itself.
ssize_t ZeroWrite(int, const void*, size_t) {
    return 0;
}
// The descriptor is really closed even when failure is reported, so the test leaks none. Only call
// number gFailOnCall fails.
int FailingClose(int fd) {
    ::close(fd);
    if (++gCalls == gFailOnCall) return errno = gErrno, -1;
    return 0;
}
// Fails at every call, so its rows set no gFailOnCall. The errno decides which file is blamed: EIO
// is expected as an error reading the source, EFBIG as one writing the slice.
ssize_t FailingCopy(int, off_t*, int, off_t*, size_t, unsigned) {
    return errno = gErrno, -1;
}
// ENOSYS says the kernel lacks the call, which must lead to another way of copying and not to an
// error as with EIO.
ssize_t RefusedCopy(int, off_t*, int, off_t*, size_t, unsigned) {
    return errno = ENOSYS, -1;
}
// Some file systems claim the end of the file from the in-kernel copy too early.
ssize_t EarlyEndCopy(int, off_t*, int, off_t*, size_t, unsigned) {
    // Zero normally means the end of the source, but here bytes are still due, so the writer may
    // not take it as the end of the slice.
    return 0;
}
// Interrupted and short calls: every other call is interrupted, the rest move a few bytes.
ssize_t ChoppyRead(int fd, void* buf, size_t n) {
    // Odd calls fail and even ones move data. The count is shared with ChoppyWrite, so a retry
    // straight after an interruption gets the even number and goes through.
    if (++gCalls % 2) return errno = EINTR, -1;
    return ::read(fd, buf, std::min<size_t>(n, 4000));
}
ssize_t ChoppyWrite(int fd, const void* buf, size_t n) {
    // The limit is below that of ChoppyRead, so 4000 bytes from one read need two writes, 3000 and
    // then 1000.
    if (++gCalls % 2) return errno = EINTR, -1;
    return ::write(fd, buf, std::min<size_t>(n, 3000));
}

class WriterFaults : public ::testing::Test {
  protected:
    TempDir dir;
    SliceJob job;
    test::FakeHost host;
    test::RecordingTarget receiver;
    bool cancel = false;
    std::string data = test::PatternBytes(3 * MiB + 100);

    void SetUp() override {
        // These globals outlive a fixture, so a count left by one test would shift the failing
        // call of the next.
        gCalls = gFailOnCall = gErrno = 0;
        test::WriteFile(dir / "src", data);
        test::FillJob(job, dir / "src", static_cast<std::int64_t>(data.size()), dir / "p",
                      dir / "p.bat", &receiver);
        job.sliceCount = 2;
        PlanByCount(job);
    }
    WriteOptions options;
    void TearDown() override { sys::ResetCalls(); }
    // Gives the text of the error that ended the job, or an empty string on success. Set options
    // and install replacements before calling it.
    std::string Run() {
        return CaughtText([&] { WriteSlices(job, &cancel, host, options); });
    }
};

struct FaultCase {
    const char* name;
    // Rows that replace read or write ask for ReadWrite, because Auto may copy inside the kernel
    // and never reach them.
    CopyPath path;
    void (*install)();
    const char* expected; // the composed text, with SRC and SLICE for the paths
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// FaultCase to show the row's name in a failure.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class WriterFault : public WriterFaults, public ::testing::WithParamInterface<FaultCase> {};

// A failed read, write or close ends the job with an error naming the file and the reason,
// never with success, and the script without its tail is removed.
TEST_P(WriterFault, EndsTheJobWithTheSystemsReason) {
    options.copyPath = GetParam().path;
    GetParam().install();
    std::string text = Run();
    std::string expected = GetParam().expected;
    // The table cannot know the temporary folder, so the paths are filled in here. SLICE is p.001,
    // as these faults strike during the first slice.
    for (auto [key, value] : {std::pair{"SRC", dir / "src"}, std::pair{"SLICE", dir / "p.001"}})
        if (auto at = expected.find(key); at != std::string::npos)
            expected.replace(at, std::strlen(key), value);
    EXPECT_EQ(text, expected);
    EXPECT_FALSE(test::Exists(dir / "p.bat"));
    EXPECT_FALSE(job.batchCreated);
    // The script is gone, but the slice the fault interrupted is still recorded as created.
    EXPECT_TRUE(job.targets->created);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriterFault,
    ::testing::Values(
        FaultCase{"ReadEIO", CopyPath::ReadWrite,
                  [] { gFailOnCall = 2, gErrno = EIO, sys::Calls().read = FailingRead; },
                  "Error reading \"SRC\":\nInput/output error"},
        FaultCase{"WriteENOSPC", CopyPath::ReadWrite,
                  [] { gFailOnCall = 2, gErrno = ENOSPC, sys::Calls().write = FailingWrite; },
                  "Error writing \"SLICE\":\nNo space left on device"},
        FaultCase{"WriteStoresNothing", CopyPath::ReadWrite,
                  [] {
                      // The first write is real, so the zero count meets a job already under way.
                      sys::Calls().write = [](int fd, const void* b, size_t n) -> ssize_t {
                          return ++gCalls == 1 ? ::write(fd, b, n) : ZeroWrite(fd, b, n);
                      };
                  },
                  "Error writing \"SLICE\":\nInput/output error"},
        FaultCase{"CloseEIO", CopyPath::ReadWrite,
                  [] { gFailOnCall = 1, gErrno = EIO, sys::Calls().close = FailingClose; },
                  "Error closing \"SLICE\":\nInput/output error"},
        FaultCase{"KernelCopyEIO", CopyPath::Auto,
                  [] { gErrno = EIO, sys::Calls().copyFileRange = FailingCopy; },
                  "Error reading \"SRC\":\nInput/output error"},
        FaultCase{"KernelCopyEFBIG", CopyPath::Auto,
                  [] { gErrno = EFBIG, sys::Calls().copyFileRange = FailingCopy; },
                  "Error writing \"SLICE\":\nFile too large"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DetourCase {
    const char* name;
    CopyPath path;
    void (*install)();
};

void PrintTo(const DetourCase& c, std::ostream* os) {
    *os << c.name;
}

class WriterDetour : public WriterFaults, public ::testing::WithParamInterface<DetourCase> {};

// Interrupted calls, short counts and a refused or confused in-kernel copy change nothing
// a user can see: the same files and the same progress messages.
TEST_P(WriterDetour, GivesTheSameFilesAndMessages) {
    // This run with the real calls is the reference, so the replacements may be installed only
    // after it.
    ASSERT_EQ(Run(), "");
    auto plainMessages = receiver.messages;
    receiver.messages.clear();
    // The first run left its marks on the targets, such as created, so the second run starts from
    // a fresh plan, with p.001 and p.002 already in the folder.
    FreeTargets(job.targets);
    PlanByCount(job);
    options.copyPath = GetParam().path;
    GetParam().install();
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(test::ReadFile(dir / "p.001") + test::ReadFile(dir / "p.002"), data);
    ASSERT_EQ(receiver.messages.size(), plainMessages.size());
    for (std::size_t i = 0; i < plainMessages.size(); ++i) {
        // Short transfers must not show: thousands of small steps still have to add up to the same
        // messages in the same order.
        EXPECT_EQ(receiver.messages[i].wParam, plainMessages[i].wParam) << i;
        EXPECT_EQ(receiver.messages[i].lastChunk, plainMessages[i].lastChunk) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriterDetour,
    ::testing::Values(DetourCase{"KernelCopyRefused", CopyPath::Auto,
                                 [] { sys::Calls().copyFileRange = RefusedCopy; }},
                      DetourCase{"KernelCopyEndsEarly", CopyPath::Auto,
                                 [] { sys::Calls().copyFileRange = EarlyEndCopy; }},
                      DetourCase{"InterruptedAndShortCalls", CopyPath::ReadWrite,
                                 [] {
                                     sys::Calls().read = ChoppyRead;
                                     sys::Calls().write = ChoppyWrite;
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

class FileSizeLimit : public WriterFaults, public ::testing::WithParamInterface<CopyPath> {};

// Past RLIMIT_FSIZE the kernel would kill a program that does not ignore SIGXFSZ, as both
// program entries do; the writer must then end the job with an error.
TEST_P(FileSizeLimit, IsAnErrorNotAKilledProgram) {
    // The limit and the ignored signal hold for a whole process, and a lowered hard limit cannot
    // be raised again without privilege, so both are confined to a child. The source was written
    // by SetUp before the limit applies.
    test::ChildResult child = test::RunInChild(
        [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            options.copyPath = GetParam();
            // The limit is 1,572,864 bytes, while half of the 3,145,828-byte source is 1,572,914.
            // The first slice exceeds it by only 50 bytes, so a source without the extra 100 bytes
            // would no longer fail here.
            rlimit limit{MiB + MiB / 2, MiB + MiB / 2};
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        [&] { return Run(); });
    ASSERT_TRUE(child.exited) << "killed by signal " << child.termSignal;
    ASSERT_TRUE(child.prepared);
    EXPECT_EQ(child.text, "Error writing \"" + (dir / "p.001") + "\":\nFile too large");
    // Changes the child made to job are lost with it, so only the folder can show that the script
    // was removed.
    EXPECT_FALSE(test::Exists(dir / "p.bat"));
}

INSTANTIATE_TEST_SUITE_P(BothPaths, FileSizeLimit,
                         ::testing::Values(CopyPath::Auto, CopyPath::ReadWrite),
                         [](const auto& info) {
                             return info.param == CopyPath::Auto ? "Kernel" : "ReadWrite";
                         });

} // namespace
} // namespace parvex
