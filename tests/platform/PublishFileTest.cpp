/*
 * Publishes files into a temporary folder and checks both the result on disk and the order of the
 * system calls behind it. SetUp puts logging functions into the table that sys::Calls returns;
 * each one notes its call in gLog, and all but the write can then fail with a chosen errno instead
 * of running the real call. The log and the errnos are globals, so SetUp clears them before each
 * test, and TearDown puts the real calls back. Every test runs twice, with unnamed temporary files
 * allowed and with them forbidden.
 */
#include "PublishFile.h"

#include "SysCalls.h"
#include "TempDir.h"
#include "posix/StatInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace parvex {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// What the publish path asked of the kernel, in order: "write", "fsync file", "fsync
// folder", "link", "rename", "rename noreplace", "unlink".
std::vector<std::string> gLog;
// The errno each kind of call fails with (0: the real call runs).
int gNoReplaceErrno = 0;
// Applies only to a link to the final name; the link that gives an unnamed file its temporary name
// still works.
int gLinkErrno = 0;
int gUnlinkErrno = 0;
// Applies to files only; the flush of a folder goes to the real call.
int gFsyncErrno = 0;

// Adds an entry per call, so a log with a single "write" also shows that the text went out in one
// piece.
ssize_t LoggedWrite(int fd, const void* buf, size_t n) {
    gLog.push_back("write");
    return ::write(fd, buf, n);
}

int LoggedFsync(int fd) {
    // The descriptor alone doesn't tell a file from a folder, so its mode is asked for. Zeroed
    // first, it counts as a file if fstat fails.
    struct stat st {};
    ::fstat(fd, &st);
    gLog.push_back(S_ISDIR(st.st_mode) ? "fsync folder" : "fsync file");
    // The comma sets errno and then yields -1, the way a failing system call reports. It comes
    // after the push_back, whose allocation could change errno.
    if (gFsyncErrno && !S_ISDIR(st.st_mode)) return errno = gFsyncErrno, -1;
    return ::fsync(fd);
}

int LoggedRename(int a, const char* from, int b, const char* to, unsigned flags) {
    gLog.push_back(flags & RENAME_NOREPLACE ? "rename noreplace" : "rename");
    // Only the call with the flag can be made to fail. A plain rename goes through the same table
    // entry and must keep working, being the last fallback.
    if ((flags & RENAME_NOREPLACE) && gNoReplaceErrno) return errno = gNoReplaceErrno, -1;
    return ::renameat2(a, from, b, to, flags);
}

int LoggedLink(int a, const char* from, int b, const char* to, int flags) {
    // Linking the unnamed file to its temporary name is no part of what is tested here.
    bool temporary = std::string(to).find("/.parvex-") != std::string::npos;
    // Leaving the temporary link out of the log lets one expected list serve both the unnamed and
    // the named runs.
    if (!temporary) gLog.push_back("link");
    if (!temporary && gLinkErrno) return errno = gLinkErrno, -1;
    return ::linkat(a, from, b, to, flags);
}

int LoggedUnlink(const char* path) {
    gLog.push_back("unlink");
    if (gUnlinkErrno) return errno = gUnlinkErrno, -1;
    return ::unlink(path);
}

class PublishFileTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        gLog.clear();
        gNoReplaceErrno = gLinkErrno = gUnlinkErrno = gFsyncErrno = 0;
        sys::SysCalls& calls = sys::Calls();
        calls.write = &LoggedWrite;
        calls.fsync = &LoggedFsync;
        calls.renameat2 = &LoggedRename;
        calls.linkat = &LoggedLink;
        calls.unlink = &LoggedUnlink;
        PublishFile::AllowUnnamed(GetParam());
    }
    // Both settings outlast the fixture object, so they are put back for the tests that run after
    // it.
    void TearDown() override {
        sys::ResetCalls();
        PublishFile::AllowUnnamed(true);
    }

    // The error's errno and operation, or "" when the file was published.
    std::string Publish(const std::string& text, PublishFile::Replace how,
                        const std::optional<FileId>& agreed = std::nullopt) {
        // The file is built inside the try block, so errors from opening, writing and committing
        // are all caught. It is also destroyed before this returns, so a caller that looks at the
        // folder next sees it after any cleanup.
        try {
            PublishFile file(dir / "out", 0666);
            file.Stream().Write(text);
            file.Commit(how, agreed);
            return "";
        } catch (const FileError& e) {
            return std::string(WordsOf(e.op).verb) + ": " + std::strerror(e.code);
        }
    }

    // Lists hidden names as well, so a temporary left behind shows up. Directory order is
    // unspecified, hence the sort.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
};

// The file is on the medium before it has its name, and the name before the job says done.
TEST_P(PublishFileTest, FlushesTheFileThenNamesItThenFlushesTheFolder) {
    ASSERT_EQ(Publish("bytes", PublishFile::Replace::Never), "");
    EXPECT_EQ(gLog, (std::vector<std::string>{"write", "fsync file", "rename noreplace",
                                              "fsync folder"}));
    EXPECT_EQ(ReadFile(dir / "out"), "bytes");
    EXPECT_EQ(Names(), std::vector<std::string>{"out"});
}

TEST_P(PublishFileTest, ReplacingFlushesBeforeTheRenameToo) {
    WriteFile(dir / "out", "old");
    ASSERT_EQ(Publish("new", PublishFile::Replace::Any), "");
    // No "unlink" comes before the rename: the rename itself replaces the old file, so the name
    // never goes missing in between.
    EXPECT_EQ(gLog, (std::vector<std::string>{"write", "fsync file", "rename", "fsync folder"}));
    EXPECT_EQ(ReadFile(dir / "out"), "new");
}

TEST_P(PublishFileTest, FailedFlushLeavesNothing) {
    gFsyncErrno = EIO;
    // The failed flush is reported under the verb "write", and no rename may follow it.
    EXPECT_EQ(Publish("bytes", PublishFile::Replace::Never), "write: Input/output error");
    EXPECT_TRUE(Names().empty());
}

// The file systems a set travels on: with RENAME_NOREPLACE; without it but with links;
// with neither (exFAT, FAT, many FUSE file systems), where the name is checked just before a
// plain rename.
struct NamingCase {
    // One file system's behaviour, given as the errnos to inject, with the calls and the error
    // text expected from it. An errno of 0 leaves the real call in place.
    const char* label;
    int noReplaceErrno;
    int linkErrno;
    bool nameTaken;
    std::vector<std::string> calls; // after "write", "fsync file"
    const char* error;
};

// EINVAL or ENOSYS from the first rename moves on to the link, and EPERM or ENOSYS from the link
// moves on to the plain rename. Any other error shown here ends the attempt: EEXIST because the
// name is taken, EACCES because it doesn't mean that links are unsupported. In "NoLinksTaken" the
// list stops after "link", since the taken name is found before a rename is tried.
const NamingCase kNamingCases[] = {
    {"NoReplace", 0, 0, false, {"rename noreplace", "fsync folder"}, ""},
    {"NoReplaceTaken", 0, 0, true, {"rename noreplace"}, "create: File exists"},
    {"LinkFallback", EINVAL, 0, false, {"rename noreplace", "link", "unlink", "fsync folder"}, ""},
    {"LinkFallbackTaken", EINVAL, 0, true, {"rename noreplace", "link"}, "create: File exists"},
    {"NoLinks", EINVAL, EPERM, false, {"rename noreplace", "link", "rename", "fsync folder"}, ""},
    {"NoLinksTaken", EINVAL, EPERM, true, {"rename noreplace", "link"}, "create: File exists"},
    {"FuseNoLinks",
     ENOSYS,
     ENOSYS,
     false,
     {"rename noreplace", "link", "rename", "fsync folder"},
     ""},
    {"OtherLinkError",
     EINVAL,
     EACCES,
     false,
     {"rename noreplace", "link"},
     "create: Permission denied"},
};

// A taken name is never replaced unasked, and nothing of the new file is left then.
TEST_P(PublishFileTest, EveryFallbackKeepsATakenName) {
    for (const NamingCase& c : kNamingCases) {
        SCOPED_TRACE(c.label);
        // All rows share one folder within a single test, so the file of the row before has to go
        // first.
        std::filesystem::remove_all(dir / "out");
        if (c.nameTaken) WriteFile(dir / "out", "theirs");
        gLog.clear();
        gNoReplaceErrno = c.noReplaceErrno;
        gLinkErrno = c.linkErrno;
        EXPECT_EQ(Publish("ours", PublishFile::Replace::Never), c.error);
        std::vector<std::string> expected{"write", "fsync file"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(gLog, expected);
        // True only when the name was free and no error is expected; *c.error is the terminating
        // zero when the text is empty. "OtherLinkError" has neither a taken name nor a published
        // file, so there is no "out" to read.
        bool published = !c.nameTaken && !*c.error;
        if (c.nameTaken || published) {
            EXPECT_EQ(ReadFile(dir / "out"), published ? "ours" : "theirs");
        }
        // The bool serves as the element count: one "out" when the name should exist, otherwise an
        // empty list.
        EXPECT_EQ(Names(), std::vector<std::string>(c.nameTaken || published, "out"))
            << "a temporary file was left";
    }
}

TEST_P(PublishFileTest, FailedUnlinkAfterTheLinkIsReported) {
    gNoReplaceErrno = EINVAL;
    gUnlinkErrno = EIO;
    EXPECT_EQ(Publish("ours", PublishFile::Replace::Never), "delete: Input/output error");
    // The link had already given the file its name, so the content is in place although the commit
    // reports an error.
    EXPECT_EQ(ReadFile(dir / "out"), "ours");
}

TEST_P(PublishFileTest, KeepsTheModeAndGroupOfTheFileReplaced) {
    WriteFile(dir / "out", "old");
    // 0640 differs from what a new file asked for as 0666 gets under a umask of 022, which is
    // 0644.
    ASSERT_EQ(::chmod((dir / "out").c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::lstat((dir / "out").c_str(), &before), 0);
    // The identity comes from an lstat made after the chmod, so it describes the file exactly as
    // it stands when replacing it is agreed.
    ASSERT_EQ(Publish("new", PublishFile::Replace::Agreed, FileIdOf(before)), "");
    struct stat after {};
    ASSERT_EQ(::lstat((dir / "out").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(ReadFile(dir / "out"), "new");
}

TEST_P(PublishFileTest, AgreedFileThatChangedIsLeftAsItIs) {
    WriteFile(dir / "out", "old");
    struct stat before {};
    ASSERT_EQ(::lstat((dir / "out").c_str(), &before), 0);
    // The old file kept under another name, so that its inode cannot come back.
    std::filesystem::rename(dir / "out", dir / "kept");
    WriteFile(dir / "out", "someone else's");
    // Written out here because Publish turns the error into text and would lose its reason.
    try {
        PublishFile file(dir / "out", 0666);
        file.Stream().Write("new");
        file.Commit(PublishFile::Replace::Agreed, FileIdOf(before));
        ADD_FAILURE() << "replaced a file nobody agreed to replace";
    } catch (const FileError& e) {
        EXPECT_EQ(e.reason, FileError::Reason::Changed);
    }
    EXPECT_EQ(ReadFile(dir / "out"), "someone else's");
    EXPECT_EQ(Names(), (std::vector<std::string>{"kept", "out"}));
}

// The umask applies on top of the mode asked for, on both paths.
TEST_P(PublishFileTest, ModeAskedForLessTheUmask) {
    // The umask belongs to the whole process. It is restored before the first ASSERT, which could
    // otherwise leave the test with it still changed.
    mode_t old = ::umask(022);
    std::string error = Publish("x", PublishFile::Replace::Never);
    ::umask(old);
    ASSERT_EQ(error, "");
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "out").c_str(), &st), 0);
    // 0666 without the bits of 022 leaves 0644.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    gLog.clear();
    std::filesystem::remove(dir / "out");
    old = ::umask(022);
    {
        // 0600 has no bits in common with 022, so it must come out unchanged. Nothing is written,
        // so this commits an empty file.
        PublishFile file(dir / "out", 0600);
        file.Commit(PublishFile::Replace::Never);
    }
    ::umask(old);
    ASSERT_EQ(::lstat((dir / "out").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_P(PublishFileTest, DestroyedUncommittedLeavesNothing) {
    {
        // Going out of scope without Commit must remove the temporary and leave the final name
        // unused.
        PublishFile file(dir / "out", 0666);
        file.Stream().Write("half");
    }
    EXPECT_TRUE(Names().empty());
}

// The names given here end up in the test names, so a failure shows which of the two ways it
// happened on.
INSTANTIATE_TEST_SUITE_P(Paths, PublishFileTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

} // namespace
} // namespace parvex
