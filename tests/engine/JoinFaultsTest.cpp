#include "ChildProcess.h"
#include "FailingCalls.h"
#include "JoinSetFixture.h"
#include "SysCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace parvex {
namespace {

using test::JoinSetFixture;
using test::MiB;

using test::FailingRead;
using test::FailingWrite;
using test::gCalls;
using test::gErrno;
using test::gFailOnCall;
ssize_t FailingJoinCopy(int, off_t*, int, off_t*, size_t, unsigned) {
    return errno = gErrno, -1;
}
// A copy that stores one byte wrong: the check must see the joined file's own bytes.
ssize_t CorruptingCopy(int fdIn, off_t* offIn, int fdOut, off_t* offOut, size_t n, unsigned f) {
    ssize_t copied = ::copy_file_range(fdIn, offIn, fdOut, offOut, n, f);
    if (copied > 0 && ++gCalls == 1) {
        off_t last = ::lseek(fdOut, 0, SEEK_CUR) - 1;
        char byte = 0;
        if (::pread(fdOut, &byte, 1, last) == 1) {
            byte = static_cast<char>(byte ^ 1);
            ssize_t ignored = ::pwrite(fdOut, &byte, 1, last);
            (void)ignored;
        }
    }
    return copied;
}
// Where the kernel cannot copy, the bytes go through the buffer with read and write.
ssize_t RefusedJoinCopy(int, off_t*, int, off_t*, size_t, unsigned) {
    return errno = ENOSYS, -1;
}
// Only the file being written fails to close: the slices are read-only.
int FailingOutputClose(int fd) {
    bool writing = (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
    ::close(fd);
    return writing ? (errno = EIO, -1) : 0;
}

struct JoinFaultCase {
    const char* label;
    bool checksums; // with a checksum file the joined file is read back and hashed
    void (*install)();
    const char* expected; // DIR: the set's folder
};

void PrintTo(const JoinFaultCase& c, std::ostream* os) {
    *os << c.label;
}

class JoinFault : public ::testing::TestWithParam<std::tuple<JoinFaultCase, bool>>,
                  public JoinSetFixture {
  protected:
    void SetUp() override { gCalls = gFailOnCall = gErrno = 0; }
    void TearDown() override {
        sys::ResetCalls();
        PublishFile::AllowUnnamed(true);
    }
};

// A failed read, write or close ends the join with an error naming the file and the
// system's reason, and leaves neither the joined file nor a temporary one.
TEST_P(JoinFault, EndsTheJobAndLeavesNothingBehind) {
    const auto& [c, unnamed] = GetParam();
    PublishFile::AllowUnnamed(unnamed);
    MakeSet(3 * MiB + 3 * MiB / 4, "1310720", c.checksums);
    auto before = test::Snapshot(Set());
    job.setFile = Set("part.001");
    bool cancel = false;
    std::string text = test::CaughtText([&] {
        PrepareJoin(job, host);
        // The set files were read already; from here on only the join's own calls count.
        c.install();
        RunJoin(job, &cancel, host);
    });
    sys::ResetCalls();

    EXPECT_EQ(text, Expand(c.expected));
    EXPECT_EQ(test::Snapshot(Set()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JoinFault,
    ::testing::Combine(
        ::testing::Values(
            JoinFaultCase{"WriteENOSPC", true,
                          [] {
                              gFailOnCall = 3, gErrno = ENOSPC, sys::Calls().write = FailingWrite;
                              sys::Calls().copyFileRange = RefusedJoinCopy;
                          },
                          "Error writing \"DIR/src.bin\":\nNo space left on device"},
            JoinFaultCase{"KernelCopyENOSPC", false,
                          [] { gErrno = ENOSPC, sys::Calls().copyFileRange = FailingJoinCopy; },
                          "Error writing \"DIR/src.bin\":\nNo space left on device"},
            JoinFaultCase{"CheckedKernelCopyENOSPC", true,
                          [] { gErrno = ENOSPC, sys::Calls().copyFileRange = FailingJoinCopy; },
                          "Error writing \"DIR/src.bin\":\nNo space left on device"},
            JoinFaultCase{
                "CopyStoresAWrongByte", true, [] { sys::Calls().copyFileRange = CorruptingCopy; },
                "The slice \"DIR/part.001\" is damaged: it does not match its checksum in "
                "\"DIR/part.sha256\"."},
            JoinFaultCase{"ReadEIO", true,
                          [] {
                              gFailOnCall = 3, gErrno = EIO, sys::Calls().read = FailingRead;
                              sys::Calls().copyFileRange = RefusedJoinCopy;
                          },
                          "Error reading \"DIR/part.002\":\nInput/output error"},
            JoinFaultCase{"KernelCopyEIO", false,
                          [] { gErrno = EIO, sys::Calls().copyFileRange = FailingJoinCopy; },
                          "Error reading \"DIR/part.001\":\nInput/output error"},
            JoinFaultCase{"CloseEIO", true, [] { sys::Calls().close = FailingOutputClose; },
                          "Error closing \"DIR/src.bin\":\nInput/output error"}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).label) +
               (std::get<1>(info.param) ? "_Unnamed" : "_Named");
    });

void WriteProcFile(const char* path, const std::string& text) {
    int fd = ::open(path, O_WRONLY);
    if (fd < 0) return;
    ssize_t ignored = ::write(fd, text.data(), text.size());
    (void)ignored;
    ::close(fd);
}

// Without privileges a user namespace gives the mount; files made in it need our ids mapped.
bool UnshareMounts() {
    if (::unshare(CLONE_NEWNS) == 0) return true;
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    WriteProcFile("/proc/self/setgroups", "deny");
    WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
    WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    return true;
}

struct JoinDetourCase {
    const char* label;
    ssize_t (*copy)(int, off_t*, int, off_t*, size_t, unsigned);
};

void PrintTo(const JoinDetourCase& c, std::ostream* os) {
    *os << c.label;
}

class JoinDetour : public ::testing::TestWithParam<std::tuple<JoinDetourCase, bool>>,
                   public JoinSetFixture {
  protected:
    void TearDown() override { sys::ResetCalls(); }
};

// A kernel that refuses to copy, or claims the end of a file too early, changes nothing a
// user can see: the same joined file, checked where a checksum file is there.
TEST_P(JoinDetour, GivesTheSameFile) {
    const auto& [c, checksums] = GetParam();
    MakeSet(3 * MiB + 3 * MiB / 4, "1310720", checksums);
    sys::Calls().copyFileRange = c.copy;
    ASSERT_EQ(Join(), "");
    sys::ResetCalls();
    EXPECT_TRUE(test::ReadFile(Out()) == source);
    EXPECT_EQ(job.wholeCheck, checksums ? SliceCheck::Ok : SliceCheck::NotChecked);
}

// Some file systems report 0 from the in-kernel copy before their real end.
ssize_t EarlyEndJoinCopy(int, off_t*, int, off_t*, size_t, unsigned) {
    return 0;
}

INSTANTIATE_TEST_SUITE_P(
    Table, JoinDetour,
    ::testing::Combine(::testing::Values(JoinDetourCase{"Refused", RefusedJoinCopy},
                                         JoinDetourCase{"EndsEarly", EarlyEndJoinCopy}),
                       ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).label) +
               (std::get<1>(info.param) ? "_Checked" : "_Plain");
    });

// In a child process with a mount namespace of its own, mounts a fresh tmpfs on folder and
// runs fn; what fn returns comes back through a pipe. Nothing when this system allows no
// such mount.
std::optional<std::string> WithPrivateTmpfs(const std::string& folder, unsigned long flags,
                                            const char* options,
                                            const std::function<std::string()>& fn) {
    test::ChildResult child = test::RunInChild(
        [&] {
            return UnshareMounts() &&
                   ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("tmpfs", folder.c_str(), "tmpfs", flags, options) == 0;
        },
        fn);
    if (!child.prepared) return std::nullopt;
    return child.text;
}

class JoinOnSmallFileSystem : public ::testing::TestWithParam<std::tuple<bool, bool>>,
                              public JoinSetFixture {
  protected:
    void TearDown() override { PublishFile::AllowUnnamed(true); }

    // The error, then after "|" what the output folder holds afterwards.
    std::optional<std::string> JoinInto(unsigned long flags, const char* options) {
        std::string folder = dir / "out";
        std::filesystem::create_directory(folder);
        return WithPrivateTmpfs(folder, flags, options, [&] {
            job.outputPath = folder + "/joined.bin";
            std::string text = Join();
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                text += "|" + entry.path().filename().string();
            return text;
        });
    }
};

TEST_P(JoinOnSmallFileSystem, FullDiskLeavesNothingBehind) {
    const auto& [checksums, unnamed] = GetParam();
    PublishFile::AllowUnnamed(unnamed);
    MakeSet(3 * MiB, "1048576", checksums);
    std::optional<std::string> text = JoinInto(0, "size=1m");
    if (!text) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(*text,
              "Error writing \"" + (dir / "out/joined.bin") + "\":\nNo space left on device");
}

TEST_P(JoinOnSmallFileSystem, ReadOnlyFolderIsRefused) {
    const auto& [checksums, unnamed] = GetParam();
    PublishFile::AllowUnnamed(unnamed);
    MakeSet(10000, "3000", checksums);
    std::optional<std::string> text = JoinInto(MS_RDONLY, "size=1m");
    if (!text) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(*text,
              "Unable to create \"" + (dir / "out/joined.bin") + "\":\nRead-only file system");
}

INSTANTIATE_TEST_SUITE_P(Paths, JoinOnSmallFileSystem,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         test::CheckedUnnamedName);

} // namespace
} // namespace parvex
