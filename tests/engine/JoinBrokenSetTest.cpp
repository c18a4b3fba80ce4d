/*
 * Runs joins and verify runs on small slice sets built in a test folder, and checks the error
 * text, the per-slice verdicts and the files left on disk. Two tables drive most of it: a case
 * spoils or extends a fresh set through a callback, then a shared test body runs the job and
 * compares a snapshot of the folder taken before with one taken after. Single tests between the
 * tables cover replacing an existing output, an output swapped during the join, a stray extra
 * slice and a folder given as output. The sets here are 3500 bytes cut at 1000, so they have
 * slices of 1000, 1000, 1000 and 500 bytes.
 */
#include "JoinReport.h"
#include "JoinSetFixture.h"
#include "Links.h"
#include "PathStyle.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace parvex {
namespace {

using test::JoinSetFixture;

// Changes the content of a file but not its size, so a size comparison cannot notice it. The index
// is not checked: at must be below the file's size.
void FlipByte(const std::string& path, std::size_t at) {
    std::string bytes = test::ReadFile(path);
    // XOR with 1 toggles the lowest bit, so the byte differs from before whatever its value was.
    bytes[at] = static_cast<char>(bytes[at] ^ 1);
    test::WriteFile(path, bytes);
}

// One row of the table of refused joins. The damage callback gets the running fixture after the
// set is made, so it can use Set() and Out() to reach the files.
struct BrokenCase {
    const char* label;
    bool checksums;
    std::function<void(JoinSetFixture&)> damage;
    std::string output; // as given; DIR is the set's folder
    // The whole text that Join() must return, with DIR standing for the set's folder until Expand
    // fills it in.
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing case would show as a dump of raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.label;
}

class JoinBrokenSet : public ::testing::TestWithParam<BrokenCase>, public JoinSetFixture {};

// Every broken set and every unsafe output ends in a clear error, and every file in the
// set's folder is left as it was: no output, no temporary file, no slice touched.
TEST_P(JoinBrokenSet, IsRefusedAndLeavesEveryFileAsItWas) {
    const BrokenCase& c = GetParam();
    MakeSet(3500, "1000", c.checksums);
    c.damage(*this);
    // A skip requested inside a helper returns only from that helper, so the test body has to stop
    // by itself.
    if (IsSkipped()) return;
    // Taken after the damage, so the damage itself does not count as a change made by the join.
    auto before = test::Snapshot(Set());
    job.outputPath = Expand(c.output);

    EXPECT_EQ(Join(), Expand(c.expected));

    EXPECT_FALSE(job.outputWritten);
    // Out() lies in this folder too, so the comparison also proves that an existing "older" file,
    // a link or a pipe at the output name survived.
    EXPECT_EQ(test::Snapshot(Set()), before);
}

// Shared by the truncated, flipped and swapped cases, where part.002 is in each the first slice
// that fails its check.
const char* const kDamaged2 =
    "The slice \"DIR/part.002\" is damaged: it does not match its checksum in \"DIR/part.sha256\".";

// The labels become part of the test names, so they must be unique and made of letters, digits or
// underscores. Rows that damage content ask for checksums, since the expected error comes from
// comparing with part.sha256.
INSTANTIATE_TEST_SUITE_P(
    Table, JoinBrokenSet,
    ::testing::Values(
        BrokenCase{"MissingMiddleSlice", false,
                   [](JoinSetFixture& f) { ::unlink(f.Set("part.002").c_str()); }, "",
                   "The slice \"DIR/part.002\" is missing."},
        BrokenCase{"MissingLastSlice", false,
                   [](JoinSetFixture& f) { ::unlink(f.Set("part.004").c_str()); }, "",
                   "The slice \"DIR/part.004\" is missing."},
        BrokenCase{"TruncatedSlice", true,
                   [](JoinSetFixture& f) { ::truncate(f.Set("part.002").c_str(), 700); }, "",
                   kDamaged2},
        BrokenCase{"FlippedByte", true, [](JoinSetFixture& f) { FlipByte(f.Set("part.002"), 999); },
                   "", kDamaged2},
        BrokenCase{"SwappedSlices", true,
                   [](JoinSetFixture& f) {
                       // The detour over "x" is needed because renaming part.003 straight onto
                       // part.002 would replace it. Both slices are 1000 bytes long, so after the
                       // swap the sizes still fit and only the checksums tell them apart.
                       std::rename(f.Set("part.002").c_str(), f.Set("x").c_str());
                       std::rename(f.Set("part.003").c_str(), f.Set("part.002").c_str());
                       std::rename(f.Set("x").c_str(), f.Set("part.003").c_str());
                   },
                   "", kDamaged2},
        BrokenCase{"ThousandAfterAGap", false,
                   [](JoinSetFixture& f) {
                       ::unlink(f.Set("part.bat").c_str());
                       // With the batch file gone, the numbered names have to show how long the
                       // set is. Slices 1 to 4 exist and 1000 is taken as part of the set, so the
                       // first gap is 5.
                       test::WriteFile(f.Set("part.1000"), "stray");
                   },
                   "", "The slice \"DIR/part.005\" is missing."},
        BrokenCase{"OutputThereAnswerNo", false,
                   [](JoinSetFixture& f) { test::WriteFile(f.Out(), "older"); }, "",
                   "Joining canceled by user."},
        BrokenCase{"OutputIsASlice", false, [](JoinSetFixture&) {}, "DIR/part.002",
                   "The joined file \"DIR/part.002\" is one of the files of the slice set."},
        BrokenCase{"OutputLinksToASlice", false,
                   [](JoinSetFixture& f) { test::MakeSymlink("part.001", f.Out()); }, "",
                   "The joined file \"DIR/src.bin\" is one of the files of the slice set."},
        BrokenCase{"OutputHardLinkOfASlice", false,
                   [](JoinSetFixture& f) { test::MakeHardLink(f.Set("part.003"), f.Out()); }, "",
                   "The joined file \"DIR/src.bin\" is one of the files of the slice set."},
        BrokenCase{"OutputIsTheChecksumFile", true, [](JoinSetFixture&) {}, "DIR/part.sha256",
                   "The joined file \"DIR/part.sha256\" is one of the files of the slice set."},
        BrokenCase{"OutputIsTheBatchFile", false, [](JoinSetFixture&) {}, "DIR/part.bat",
                   "The joined file \"DIR/part.bat\" is one of the files of the slice set."},
        BrokenCase{"OutputIsAPipe", false, [](JoinSetFixture& f) { test::MakeFifo(f.Out()); }, "",
                   "The file \"DIR/src.bin\" is not a regular file."},
        BrokenCase{"OutputFolderMissing", false, [](JoinSetFixture&) {}, "DIR/none/x.bin",
                   "The folder \"DIR/none/\" does not exist."},
        BrokenCase{"NoNameKnown", false,
                   [](JoinSetFixture& f) { ::unlink(f.Set("part.bat").c_str()); }, "",
                   "No name is known for the joined file."}),
    [](const auto& info) { return std::string(info.param.label); });

class JoinSetTest : public ::testing::Test, public JoinSetFixture {};

TEST_F(JoinSetTest, ReplacesAnExistingOutputOnlyAfterYes) {
    MakeSet(3500, "1000", true);
    test::WriteFile(Out(), "older");
    // Queued before the join starts, because the fake host answers the question during the run.
    host.answers = {mrYes};

    ASSERT_EQ(Join(), "");

    // Must stop the test on failure: the lines below index boxes[0], which is undefined when no
    // box was shown.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "The file \"" + Out() + "\" already exists. Overwrite?");
    EXPECT_EQ(host.boxes[0].caption, "Warning");
    EXPECT_EQ(host.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(test::ReadFile(Out()), source);
}

// A name the user agreed to replace that leads somewhere else by the time the join ends is
// left alone.
TEST_F(JoinSetTest, LeavesAnOutputThatChangedAfterTheQuestion) {
    MakeSet(3500, "1000", false);
    test::WriteFile(Out(), "older");
    host.answers = {mrYes};
    bool swapped = false;
    // Runs while the join is under way, after the question was answered, which places the swap
    // between the agreement and the final replacement.
    host.onPump = [&] {
        // The host can pump many times in one join; the flag keeps the swap to the first.
        if (swapped) return;
        swapped = true;
        // Made before the old file goes, so that it cannot get the old file's inode.
        test::WriteFile(Set("newer"), "newer");
        // The rename replaces the agreed file in one step, so the name is never absent and simply
        // leads to a different file afterwards.
        std::filesystem::rename(test::FsPath(Set("newer")), test::FsPath(Out()));
    };

    EXPECT_EQ(Join(), "The file \"" + Out() +
                          "\" changed after it was agreed to replace it; it was left as it is.");

    EXPECT_EQ(test::ReadFile(Out()), "newer");
}

// Unlike the ThousandAfterAGap case, the set files are still there to say that the set ends at
// part.004. The extra file then causes a warning rather than a missing-slice error, and no queued
// answer is needed to go on.
TEST_F(JoinSetTest, GoesAheadWithoutAFileBeyondTheListedSlices) {
    MakeSet(3500, "1000", true);
    test::WriteFile(Set("part.1000"), "stray");

    ASSERT_EQ(Join(), "");

    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Warning");
    EXPECT_EQ(test::ReadFile(Out()), source);
}

TEST_F(JoinSetTest, PutsTheSetsNameIntoAFolderGiven) {
    MakeSet(3500, "1000", false);
    std::filesystem::create_directory(dir / "elsewhere");
    // Only the folder is given; the name src.bin has to come from the batch file chosen below.
    job.outputPath = dir / "elsewhere";
    ASSERT_EQ(Join("part.bat"), "");
    // The folder's own separator joins the name to it.
    EXPECT_EQ(job.outputPath, (dir / "elsewhere") + PreferredSeparator() + "src.bin");
    EXPECT_EQ(test::ReadFile(dir / "elsewhere/src.bin"), source);
}

// One row of the verify table: whether a checksum file exists, what is changed before the run, and
// the verdicts expected for the slices, the whole and the joined file.
struct VerifyCase {
    const char* label;
    bool checksums;
    std::function<void(JoinSetFixture&)> arrange;
    std::vector<SliceCheck> slices;
    SliceCheck whole;
    SliceCheck joined;
    // Also true when nothing could be checked: without a checksum file, a complete set counts as a
    // success.
    bool succeeded;
    const char* closing;
};

void PrintTo(const VerifyCase& c, std::ostream* os) {
    *os << c.label;
}

class JoinVerify : public ::testing::TestWithParam<VerifyCase>, public JoinSetFixture {};

constexpr SliceCheck kOk = SliceCheck::Ok;
constexpr SliceCheck kBad = SliceCheck::Damaged;
constexpr SliceCheck kNone = SliceCheck::NotChecked;

// A verify run lists every slice's check, the joined file's when it is there, and writes
// nothing.
TEST_P(JoinVerify, ChecksEverySliceAndWritesNothing) {
    const VerifyCase& c = GetParam();
    MakeSet(3500, "1000", c.checksums);
    c.arrange(*this);
    auto before = test::Snapshot(Set());
    job.verifyOnly = true;

    // Damage found by a verify run is not an error text as in a join: the run ends normally and
    // the verdicts are left in the job.
    ASSERT_EQ(Join(c.checksums ? "part.sha256" : "part.bat"), "");

    std::vector<SliceCheck> checks;
    for (const JoinSlice& slice : job.set.slices)
        checks.push_back(slice.check);
    EXPECT_EQ(checks, c.slices);
    EXPECT_EQ(job.wholeCheck, c.whole);
    EXPECT_EQ(job.joined.check, c.joined);
    EXPECT_EQ(JoinSucceeded(job), c.succeeded);
    // The closing text is preceded by an empty line.
    EXPECT_EQ(JoinClosingLines(job), (std::vector<std::string>{"", c.closing}));
    EXPECT_EQ(test::Snapshot(Set()), before);
    // Even with a joined file already present no overwrite question may appear, since nothing is
    // to be written.
    EXPECT_TRUE(host.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, JoinVerify,
    ::testing::Values(
        VerifyCase{"AllGood",
                   true,
                   [](JoinSetFixture&) {},
                   {kOk, kOk, kOk, kOk},
                   kOk,
                   kNone,
                   true,
                   "Verification completed: every slice is OK."},
        VerifyCase{"JoinedFileGood",
                   true,
                   [](JoinSetFixture& f) { test::WriteFile(f.Out(), f.source); },
                   {kOk, kOk, kOk, kOk},
                   kOk,
                   kOk,
                   true,
                   "Verification completed: every slice is OK."},
        VerifyCase{"TwoSlicesDamaged",
                   true,
                   [](JoinSetFixture& f) {
                       // The first byte of part.002 and the last byte of part.004, which holds
                       // 3500 - 3 * 1000 = 500 bytes. Two bad slices in one run show that checking
                       // goes on after the first.
                       FlipByte(f.Set("part.002"), 0);
                       FlipByte(f.Set("part.004"), 499);
                   },
                   {kOk, kBad, kOk, kBad},
                   kBad,
                   kNone,
                   false,
                   "Verification failed: 2 damaged slices."},
        VerifyCase{"JoinedFileDamaged",
                   true,
                   [](JoinSetFixture& f) {
                       // Works on a copy, so the fixture's source stays as the set was made from
                       // it.
                       std::string damaged = f.source;
                       // The last of the 3500 bytes. The size stays right, so only hashing through
                       // to the end can find the damage, while the slices and the whole remain Ok.
                       damaged[3499] ^= 1;
                       test::WriteFile(f.Out(), damaged);
                   },
                   {kOk, kOk, kOk, kOk},
                   kOk,
                   kBad,
                   false,
                   "Verification failed: the joined file is damaged."},
        VerifyCase{"NoChecksumFile",
                   false,
                   [](JoinSetFixture&) {},
                   {kNone, kNone, kNone, kNone},
                   kNone,
                   kNone,
                   true,
                   "Every slice is there; the content was not verified (no checksum file)."}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace parvex
