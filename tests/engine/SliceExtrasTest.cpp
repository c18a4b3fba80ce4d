#include "SliceExtras.h"

#include "EngineTestUtil.h"
#include "JobChecks.h"
#include "Planning.h"
#include "Report.h"
#include "SysCalls.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace parvex {
namespace {

using test::CaughtText;
using test::Exists;
using test::Listing;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using Msg = test::RecordingTarget::Message;
using test::MiB;

// Default for Run, so a test passes its own options only where one of the two files is to be left
// out.
WriteOptions Both() {
    WriteOptions options;
    options.checksumFile = true;
    options.joinScript = true;
    return options;
}

class ExtrasTest : public ::testing::Test {
  protected:
    TempDir dir;
    SliceJob job;
    test::RecordingTarget receiver;
    test::FakeHost host;
    bool cancel = false;
    // 3,145,738 bytes do not divide by three, so a job of three slices cannot have them all the
    // same size.
    std::string data = test::PatternBytes(3 * MiB + 10);

    // The job takes its size from data, so the file on disk and the planned length agree until a
    // test changes one of them. Set files get the base name "p", and the job reports to receiver,
    // whose onMessage some tests replace.
    void SetUp() override {
        WriteFile(dir / "src.bin", data);
        test::FillJob(job, dir / "src.bin", static_cast<std::int64_t>(data.size()), dir / "p",
                      dir / "p.bat", &receiver);
    }
    // A case may leave sys::Calls().write pointing at NoSpace. Without the reset the tests that
    // follow in this process would fail to write as well.
    void TearDown() override { sys::ResetCalls(); }
    // Call it before Run, and again after a new FillJob: mode and slice count must be in the job
    // by the time PlanTargets reads it.
    void Count(std::int32_t n) {
        job.mode = jmCount;
        job.sliceCount = n;
        PlanTargets(job);
    }
    // Returns "" for a cancelled run as well as for a finished one, so a test of cancelling has to
    // look at the folder or the job to tell them apart.
    std::string Run(const WriteOptions& options = Both()) {
        return CaughtText([&] { WriteSlices(job, &cancel, host, options); });
    }
};

struct WhichCase {
    const char* label;
    bool checksumFile;
    bool joinScript;
    std::int32_t slices;
};

class ExtrasWritten : public ExtrasTest, public ::testing::WithParamInterface<WhichCase> {};

// Each option writes its own file, only for two or more slices; the batch file is as ever.
TEST_P(ExtrasWritten, ExactlyTheFilesAskedFor) {
    const WhichCase& c = GetParam();
    Count(c.slices);
    WriteOptions options;
    options.checksumFile = c.checksumFile;
    options.joinScript = c.joinScript;
    ASSERT_EQ(Run(options), "");
    const bool many = c.slices > 1;
    EXPECT_EQ(Exists(dir / "p.sha256"), many && c.checksumFile);
    EXPECT_EQ(Exists(dir / "p.sh"), many && c.joinScript);
    // The vectors are compared whole, so the order counts too: checksum file first, then script,
    // the order in which they take their places.
    std::vector<std::string> created;
    if (many && c.checksumFile) created.push_back(dir / "p.sha256");
    if (many && c.joinScript) created.push_back(dir / "p.sh");
    EXPECT_EQ(job.createdExtras, created);
    std::vector<std::string> header = ReportHeaderLines(job, options);
    // The first seven header lines and the last two are there in every case, and the lines about
    // the extra files stand between them. With neither file the header has nine lines, both
    // iterators meet and extraLines is empty. A change in the number of fixed lines needs new
    // offsets here.
    std::vector<std::string> extraLines(header.begin() + 7, header.end() - 2);
    std::vector<std::string> wantLines;
    if (many && c.checksumFile) wantLines.push_back(" Checksum file: p.sha256");
    if (many && c.joinScript) wantLines.push_back(" Join script: p.sh");
    EXPECT_EQ(extraLines, wantLines);
    EXPECT_EQ(header[6], " Concatenation file: p.bat");
}

INSTANTIATE_TEST_SUITE_P(Table, ExtrasWritten,
                         ::testing::Values(WhichCase{"Neither", false, false, 3},
                                           WhichCase{"ChecksumsOnly", true, false, 3},
                                           WhichCase{"ScriptOnly", false, true, 3},
                                           WhichCase{"Both", true, true, 3},
                                           WhichCase{"BothOneSlice", true, true, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExtrasTest, ScriptHasExecuteBitsLessTheUmaskAndChecksumsDoNot) {
    Count(2);
    // The umask takes bits away from the mode asked for: 0777 less 027 is 0750 for the script,
    // 0666 less 027 is 0640 for the checksums. It belongs to the whole process, so it is put back
    // before the first ASSERT, which could leave the test early.
    mode_t old = ::umask(027);
    std::string text = Run();
    ::umask(old);
    ASSERT_EQ(text, "");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "p.sh").c_str(), &st), 0);
    // The mask 07777 keeps the set-user, set-group and sticky bits in the comparison, so they must
    // be clear too.
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    ASSERT_EQ(::stat((dir / "p.sha256").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The script names the checksum file only when the job wrote one, so that an older file of
// that name is never taken for this set's.
TEST_F(ExtrasTest, ScriptNamesTheChecksumFileOnlyWhenWritten) {
    Count(2);
    WriteOptions options;
    options.joinScript = true;
    ASSERT_EQ(Run(options), "");
    // The newlines on both sides make this match a whole line, so the assignment cannot be found
    // inside a longer one.
    EXPECT_NE(ReadFile(dir / "p.sh").find("\nsums=''\n"), std::string::npos);
    // Same folder and same planned targets: this run replaces the script of the first one, and the
    // sums line has to change with it.
    ASSERT_EQ(Run(Both()), "");
    EXPECT_NE(ReadFile(dir / "p.sh").find("\nsums='p.sha256'\n"), std::string::npos);
}

TEST_F(ExtrasTest, ExistingFilesAreReplacedWholeAndNoTemporaryStays) {
    Count(3);
    WriteFile(dir / "p.sha256", "old sums");
    WriteFile(dir / "p.sh", "old script");
    ASSERT_EQ(Run(), "");
    EXPECT_NE(ReadFile(dir / "p.sha256"), "old sums");
    EXPECT_TRUE(ReadFile(dir / "p.sh").starts_with("#!/bin/sh\n"));
    // The listing is compared as a whole, so a temporary file left behind under whatever name
    // fails the test.
    EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"src.bin", "p.001", "p.002", "p.003",
                                                          "p.bat", "p.sha256", "p.sh"}));
}

// One way to stop a running job. stopAt is a plain function pointer, so its lambdas capture
// nothing and get what they need as arguments. The test drops the value it returns; what counts is
// its effect on the flag, the system calls or the folder.
struct StopCase {
    const char* label;
    // Sets the cancel flag or installs a fault when the message arrives.
    bool (*stopAt)(const Msg& m, const TempDir& dir, bool& cancel);
    bool isError;
    bool checksumsReplaced; // the failure came after the checksum file took its place
};

// Fails the way write(2) does on a full disk, with -1 and errno set, so the job takes its ordinary
// error path.
ssize_t NoSpace(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

class ExtrasNotWritten : public ExtrasTest, public ::testing::WithParamInterface<StopCase> {};

// Cancel and error leave neither file; one that existed before stays as it was unless this
// run had already replaced it.
TEST_P(ExtrasNotWritten, AfterCancelOrError) {
    Count(3);
    WriteFile(dir / "p.sha256", "old sums");
    // WriteSlices holds a pointer to this same cancel flag and sends its messages as it works, so
    // whatever stopAt does here takes effect in the middle of the run.
    receiver.onMessage = [&](const Msg& m) { GetParam().stopAt(m, dir, cancel); };
    std::string text = Run();
    // A cancel is not an error: Run gives back no text for it.
    EXPECT_EQ(text.empty(), !GetParam().isError) << text;
    // Once the new checksum file has replaced the old one, the old content is gone. The clean-up
    // then removes the new file, and the name is left free rather than holding "old sums".
    if (GetParam().checksumsReplaced)
        EXPECT_FALSE(Exists(dir / "p.sha256"));
    else
        EXPECT_EQ(ReadFile(dir / "p.sha256"), "old sums");
    // Not Exists, because in ScriptCannotBeRenamed a folder of that name is still there after the
    // run.
    EXPECT_FALSE(std::filesystem::is_regular_file(dir / "p.sh"));
    EXPECT_TRUE(job.createdExtras.empty());
    std::set<std::string> names = Listing(dir.path());
    // The job's temporary files carry this prefix, and a stopped run must take them away too.
    for (const std::string& n : names)
        EXPECT_FALSE(n.starts_with(".parvex-")) << n;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtrasNotWritten,
    ::testing::Values(
        StopCase{"CancelInSliceTwo",
                 [](const Msg& m, const TempDir& d, bool& cancel) {
                     // The flag is or-ed with its old value, so a later message about another
                     // slice cannot clear it again.
                     return cancel = cancel || m.fileName == d / "p.002";
                 },
                 false, false},
        // A cancel during the last chunk's message still makes the run a cancelled one.
        StopCase{"CancelAtTheLastChunk",
                 [](const Msg& m, const TempDir& d, bool& cancel) {
                     return cancel = cancel || (m.fileName == d / "p.003" && m.wParam == 0);
                 },
                 false, false},
        StopCase{"WriteErrorInSliceThree",
                 [](const Msg& m, const TempDir& d, bool&) {
                     // The first two slices are complete by now; from this message on each write
                     // through sys::Calls() fails, until TearDown. The extras have not taken their
                     // places yet, so the old p.sha256 survives.
                     if (m.fileName == d / "p.003") sys::Calls().write = NoSpace;
                     return false;
                 },
                 true, false},
        // The join script cannot take its place after the checksum file took its own.
        StopCase{"ScriptCannotBeRenamed",
                 [](const Msg& m, const TempDir& d, bool&) {
                     // The folder is made only once slice three is under way. Had it been there
                     // from the start, the checks made before writing would have refused the name
                     // and the rename would never be tried. The Exists test keeps a second message
                     // for the same slice from creating it again.
                     if (m.fileName == d / "p.003" && !Exists(d / "p.sh")) {
                         std::filesystem::create_directory(d / "p.sh");
                         // With a file inside, the folder cannot be removed by a plain rmdir, so
                         // it stays in the way.
                         WriteFile(d / "p.sh/inside", "x");
                     }
                     return false;
                 },
                 true, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExtrasTest, ErrorWhenTheScriptCannotTakeItsPlaceNamesIt) {
    Count(2);
    // Puts the same obstacle in place as the ScriptCannotBeRenamed case, here during the second
    // and last slice, to check the wording of the error.
    receiver.onMessage = [&](const Msg& m) {
        if (m.fileName == dir / "p.002" && !Exists(dir / "p.sh")) {
            std::filesystem::create_directory(dir / "p.sh");
            WriteFile(dir / "p.sh/inside", "x");
        }
    };
    // The last line is the system's text for EISDIR, which rename gives when a file is to replace
    // a folder. As / binds tighter than +, the path is built before the strings are joined.
    EXPECT_EQ(Run(), "Error creating \"" + dir / "p.sh" + "\":\nIs a directory");
    // It had already taken its place when the script failed, and is taken back so that no half set
    // of extras remains.
    EXPECT_FALSE(Exists(dir / "p.sha256"));
}

TEST_F(ExtrasTest, ASourceThatShrankWritesNeither) {
    Count(3);
    // Only 1,048,576 of the 3,145,738 planned bytes are left. The run ends without an error text,
    // yet checksums and a script for slices that are not whole must not appear.
    ASSERT_EQ(::truncate((dir / "src.bin").c_str(), MiB), 0);
    ASSERT_EQ(Run(), "");
    EXPECT_FALSE(Exists(dir / "p.sha256"));
    EXPECT_FALSE(Exists(dir / "p.sh"));
}

// prepare puts something in the way at refusedName. The message is built from what, the kind of
// file as the user reads it, and the full path of that name.
struct GuardCase {
    const char* label;
    void (*prepare)(const TempDir& dir);
    const char* refusedName;
    const char* what;
};

class ExtrasGuard : public ExtrasTest, public ::testing::WithParamInterface<GuardCase> {};

// A name that leads to the source, to another file of the set, or to no regular file is
// refused before any file is touched.
TEST_P(ExtrasGuard, RefusesBeforeWriting) {
    Count(2);
    GetParam().prepare(dir);
    // Taken after prepare, so the planted link or folder is part of it. An equal listing
    // afterwards shows that no slice, batch file or temporary was added.
    std::set<std::string> before = Listing(dir.path());
    EXPECT_EQ(Run(), std::string("Unable to create ") + GetParam().what + " \"" +
                         dir / GetParam().refusedName + "\".");
    EXPECT_EQ(Listing(dir.path()), before);
    // The listing holds names only. Writing through a hard or symbolic link would change the
    // source without changing any name, so its bytes are compared as well.
    EXPECT_EQ(ReadFile(dir / "src.bin"), data);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtrasGuard,
    ::testing::Values(GuardCase{"ChecksumsHardLinkedToSource",
                                [](const TempDir& d) {
                                    ::link((d / "src.bin").c_str(), (d / "p.sha256").c_str());
                                },
                                "p.sha256", "checksum file"},
                      GuardCase{"ScriptLinkedToSource",
                                [](const TempDir& d) {
                                    ::symlink((d / "src.bin").c_str(), (d / "p.sh").c_str());
                                },
                                "p.sh", "join script"},
                      GuardCase{"ScriptLinkedToTheBatchFile",
                                [](const TempDir& d) {
                                    // A hard link needs an existing file. With p.sh and p.bat
                                    // being one file, the script and the batch file would
                                    // overwrite each other.
                                    WriteFile(d / "p.bat", "old");
                                    ::link((d / "p.bat").c_str(), (d / "p.sh").c_str());
                                },
                                "p.sh", "join script"},
                      GuardCase{"ChecksumsIsAFolder",
                                [](const TempDir& d) {
                                    std::filesystem::create_directory(d / "p.sha256");
                                },
                                "p.sha256", "checksum file"}),
    [](const auto& info) { return std::string(info.param.label); });

// NAME.sha256 is the longest name of a set: a name that leaves it no room is refused before
// the first slice, not after the last.
TEST_F(ExtrasTest, NameTooLongForTheChecksumFileIsRefusedFirst) {
    // 250 characters and ".sha256" make 257, above the usual limit of 255 for a file name, while
    // ".001" and ".bat" make 254 and still fit. Only the checksum file's name is too long.
    const std::string base = dir / std::string(250, 'n');
    test::FillJob(job, dir / "src.bin", static_cast<std::int64_t>(data.size()), base, base + ".bat",
                  &receiver);
    // Plans the slices under the long name, since FillJob has just given the job a new base.
    Count(2);
    std::set<std::string> before = Listing(dir.path());
    EXPECT_EQ(Run(), "Unable to create checksum file \"" + base + ".sha256\":\nFile name too long");
    EXPECT_EQ(Listing(dir.path()), before);
}

struct OverwriteCase {
    const char* label;
    const char* existing;
    bool checksumFile;
    bool joinScript;
    bool asked;
    // Neither written by the job nor left behind: an earlier set's file is removed on Yes.
    bool removed = false;
};

class ExtrasOverwrite : public ExtrasTest, public ::testing::WithParamInterface<OverwriteCase> {};

// Existing files the job will write are asked about in the one question; others are not.
TEST_P(ExtrasOverwrite, AskedOnlyWhenTheJobWritesThem) {
    const OverwriteCase& c = GetParam();
    Count(3);
    WriteFile(dir / c.existing, "old");
    WriteOptions options;
    options.checksumFile = c.checksumFile;
    options.joinScript = c.joinScript;
    // The answer is No in every row. If a question comes, the job is refused with the text checked
    // below; if none comes, the answer is not used and the text stays empty.
    host.answers = {mrNo};
    // Only the check runs, not WriteSlices, so the existing file has to keep its content in every
    // row, asked about or not.
    std::string text = CaughtText([&] { CheckOverwrite(job, host, options); });
    EXPECT_EQ(text, c.asked ? "Slicing canceled by user." : "");
    EXPECT_EQ(host.boxes.size(), c.asked ? 1u : 0u);
    EXPECT_EQ(ReadFile(dir / c.existing), "old");
}

// On Yes, what the job writes replaces the earlier file, and every other set file of the name
// goes: left beside the new slices, it would make them look damaged or roll them back.
TEST_P(ExtrasOverwrite, AnEarlierSetsFileIsReplacedOrRemovedOnYes) {
    const OverwriteCase& c = GetParam();
    Count(3);
    WriteFile(dir / c.existing, "old");
    WriteOptions options;
    options.checksumFile = c.checksumFile;
    options.joinScript = c.joinScript;
    host.answers = {mrYes};
    ASSERT_EQ(CaughtText([&] { CheckOverwrite(job, host, options); }), "");
    ASSERT_EQ(Run(options), "");
    if (c.removed)
        EXPECT_FALSE(Exists(dir / c.existing));
    else
        EXPECT_NE(ReadFile(dir / c.existing), c.asked ? "old" : "");
}

// Set files the job does not write were left behind as they were; they are asked about too.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtrasOverwrite,
    ::testing::Values(OverwriteCase{"ChecksumsWritten", "p.sha256", true, false, true},
                      OverwriteCase{"ChecksumsNotWritten", "p.sha256", false, true, true, true},
                      OverwriteCase{"ScriptWritten", "p.sh", false, true, true},
                      OverwriteCase{"ScriptNotWritten", "p.sh", true, false, true, true},
                      OverwriteCase{"SliceAndBoth", "p.002", true, true, true},
                      OverwriteCase{"RecoveryIndex", "p.par2", true, true, true, true},
                      OverwriteCase{"RecoveryVolume", "p.vol1+1.par2", false, false, true, true},
                      OverwriteCase{"AnotherSetsFile", "q.sha256", true, true, false},
                      OverwriteCase{"NoSetFile", "p.vol1.par2.txt", true, true, false}),
    [](const auto& info) { return std::string(info.param.label); });

// The name must still hold what the question found: a file put there since is left alone.
TEST_F(ExtrasTest, AnEarlierSetsFileReplacedAfterTheQuestionIsLeftAlone) {
    Count(3);
    WriteFile(dir / "p.sha256", "old");
    host.answers = {mrYes};
    ASSERT_EQ(CaughtText([&] { CheckOverwrite(job, host, WriteOptions{}); }), "");
    WriteFile(dir / "p.other", "new");
    std::rename((dir / "p.other").c_str(), (dir / "p.sha256").c_str());
    EXPECT_NE(
        Run(WriteOptions{}).find("\"" + (dir / "p.sha256") + "\" changed after it was checked."),
        std::string::npos);
    EXPECT_EQ(ReadFile(dir / "p.sha256"), "new");
}

TEST_F(ExtrasTest, ResetForgetsTheCreatedFiles) {
    Count(2);
    ASSERT_EQ(Run(), "");
    // Shows that there was something to forget; otherwise an empty list after ResetJob would prove
    // nothing.
    EXPECT_EQ(job.createdExtras.size(), 2u);
    ResetJob(job);
    EXPECT_TRUE(job.createdExtras.empty());
}

} // namespace
} // namespace parvex
