#include "PublishTemp.h"
#include "PublishFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace parvex {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A process id that was in use a moment ago and is free now.
pid_t GonePid() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

std::string TempNameOf(pid_t pid, const char* random = "0badcafe") {
    return ".parvex-" + std::to_string(pid) + "-" + random + ".tmp";
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PublishTemp, NamesCarryTheWriter) {
    std::string name = TemporaryName("");
    std::int64_t writer = 0;
    ASSERT_TRUE(IsTemporaryName(name, writer)) << name;
    EXPECT_EQ(writer, ::getpid());
    for (const char* other :
         {".parvex-12-0badcafe.tm", ".parvex--0badcafe.tmp", ".parvex-12-0BADCAFE.tmp",
          ".parvex-12-0badcaf.tmp", ".parvex-join-abcdefghij", "parvex-12-0badcafe.tmp",
          ".parvex-1x-0badcafe.tmp", ".parvex-12345678901-0badcafe.tmp"})
        EXPECT_FALSE(IsTemporaryName(other, writer)) << other;
}

// A writer killed before its file took its name leaves a temporary; the next file published
// in that folder clears it away.
TEST(PublishTemp, KilledWritersTemporaryIsClearedByTheNextRun) {
    TempDir dir;
    PublishFile::AllowUnnamed(false);
    pid_t child = ::fork();
    if (child == 0) {
        PublishFile file(dir / "joined", 0666);
        file.Stream().Write("half a file");
        ::_exit(0); // no destructor: as if killed
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(Names(dir.path()).size(), 1u);

    PublishText(dir / "other", "x", 0666, PublishFile::Replace::Never);
    PublishFile::AllowUnnamed(true);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"other"});
}

// Never a temporary whose writer may still be at work: its process lives, or its lock is
// held; nor anything that is not one of ours.
TEST(PublishTemp, LeavesWhatAWriterMayStillUse) {
    TempDir dir;
    const std::string alive = TempNameOf(::getpid());
    const std::string locked = TempNameOf(GonePid(), "0000beef");
    const std::string stranger = ".parvex-join-abcdefghij";
    const std::string linked = TempNameOf(GonePid(), "0000f00d");
    for (const std::string& name : {alive, locked, stranger})
        WriteFile(dir / name, "data");
    WriteFile(dir / "target", "not ours");
    std::filesystem::create_symlink(dir / "target", dir / linked);
    int fd = ::open((dir / locked).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    EXPECT_EQ(ClearAbandonedTemporaries(dir.path() + "/"), 0);
    ::close(fd);
    std::vector<std::string> expected{alive, locked, linked, stranger, "target"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.path()), expected);
    EXPECT_EQ(ReadFile(dir / "target"), "not ours");

    // With the lock let go, the one whose writer is gone goes.
    EXPECT_EQ(ClearAbandonedTemporaries(dir.path() + "/"), 1);
    EXPECT_FALSE(Exists(dir / locked));
}

// A join running in another process keeps its temporary while this one publishes.
TEST(PublishTemp, AnotherRunningWritersTemporaryStays) {
    TempDir dir;
    PublishFile::AllowUnnamed(false);
    int toChild[2];
    int toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    pid_t child = ::fork();
    if (child == 0) {
        PublishFile file(dir / "joined", 0666);
        file.Stream().Write("in progress");
        char c = 0;
        ssize_t n = ::write(toParent[1], "r", 1);
        n += ::read(toChild[0], &c, 1);
        file.Commit(PublishFile::Replace::Never);
        ::_exit(n == 2 ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    PublishText(dir / "other", "x", 0666, PublishFile::Replace::Never);
    EXPECT_EQ(Names(dir.path()).size(), 2u) << "the other writer's temporary was removed";
    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    PublishFile::AllowUnnamed(true);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFile(dir / "joined"), "in progress");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"joined", "other"}));
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        ::close(fd);
}

} // namespace
} // namespace parvex
