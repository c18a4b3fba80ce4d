/*
 * Passes texts, as a user would type them, to ReadJobInput and checks either the filled SliceJob
 * or the exact error text. Each test starts from the fixture's valid texts, changes what it is
 * about and calls Read, where "" means that the input was accepted. FakeHost stands in for the
 * user: a test puts the replies in host.answers beforehand and finds the questions asked in
 * host.boxes. The later tests cover long paths, extreme offsets and folders given where a file is
 * needed.
 */
#include "JobInput.h"

#include "EngineTestUtil.h"
#include "SysUtils.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>

namespace parvex {
namespace {

using test::CaughtText;

class JobInputTest : public ::testing::Test {
  protected:
    // Declared first, so it is destroyed last, after the job and the host that were used with it.
    test::TempDir dir;
    SliceJob job;
    test::FakeHost host;
    test::RecordingTarget window;

    // The 1000 bytes are the size that FillsTheJobFromTheTexts expects in the job.
    void SetUp() override { test::WriteFile(dir / "src.bin", std::string(1000, 's')); }
    // Gives valid paths but no numbers: a test must set the number fields its mode reads, or Read
    // reports one of them as invalid.
    JobInputTexts Texts(std::uint8_t mode) {
        JobInputTexts t;
        t.mode = mode;
        t.source = dir / "src.bin";
        t.sliceName = dir / "part.dat";
        return t;
    }
    // Only a t_Error becomes text; another exception goes on to GoogleTest and fails the test. The
    // job is the fixture's, so a second call in one test meets what the first one left.
    std::string Read(const JobInputTexts& t) {
        return CaughtText([&] { ReadJobInput(job, t, &window, host); });
    }
};

struct BadInputCase {
    const char* name;
    std::uint8_t mode;
    // A plain function pointer, so the lambdas in the table can capture nothing; the test's folder
    // is handed in for the row that needs a path.
    void (*edit)(JobInputTexts&, const std::string& dir);
    const char* error;
};

void PrintTo(const BadInputCase& c, std::ostream* os) {
    *os << c.name;
}

class JobInputRefusal : public JobInputTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(JobInputRefusal, NamesTheFieldThatIsWrong) {
    JobInputTexts t = Texts(GetParam().mode);
    t.startOffset = "0";
    t.endOffset = "9";
    t.maxSize = "100";
    t.count = "3";
    // Comes after all the number fields were given valid values, so the field edited here is the
    // only one that can be refused.
    GetParam().edit(t, dir.path());
    EXPECT_EQ(Read(t), GetParam().error);
}

// The two limits are each one past the largest value: 9223372036854775808 is 2^63 and 2147483648
// is 2^31. "1x" and "1 2" show that the whole text must be a number, not just its start. A source
// of blanks is not taken for an empty one: it counts as a file that is not found.
INSTANTIATE_TEST_SUITE_P(
    Table, JobInputRefusal,
    ::testing::Values(
        BadInputCase{"EmptySource", jmMaxSize, [](auto& t, auto&) { t.source = ""; },
                     "A file must be selected for slicing."},
        BadInputCase{"BlankSource", jmMaxSize, [](auto& t, auto&) { t.source = "   "; },
                     "Unable to find file selected for slicing."},
        BadInputCase{"MissingSource", jmMaxSize, [](auto& t, auto& d) { t.source = d + "/nope"; },
                     "Unable to find file selected for slicing."},
        BadInputCase{"StartNotANumber", jmSingle, [](auto& t, auto&) { t.startOffset = "1x"; },
                     "Invalid start offset value."},
        BadInputCase{"StartEmpty", jmSingle, [](auto& t, auto&) { t.startOffset = ""; },
                     "Invalid start offset value."},
        BadInputCase{"EndNotANumber", jmSingle, [](auto& t, auto&) { t.endOffset = "abc"; },
                     "Invalid end offset value."},
        BadInputCase{"EndBeyond64Bits", jmSingle,
                     [](auto& t, auto&) { t.endOffset = "9223372036854775808"; },
                     "Invalid end offset value."},
        BadInputCase{"SizeNotANumber", jmMaxSize, [](auto& t, auto&) { t.maxSize = "abc"; },
                     "Invalid maximum size value."},
        BadInputCase{"SizeEmpty", jmMaxSize, [](auto& t, auto&) { t.maxSize = ""; },
                     "Invalid maximum size value."},
        BadInputCase{"CountNotANumber", jmCount, [](auto& t, auto&) { t.count = "1 2"; },
                     "Invalid number of slices value."},
        BadInputCase{"CountBeyond32Bits", jmCount, [](auto& t, auto&) { t.count = "2147483648"; },
                     "Invalid number of slices value."},
        BadInputCase{"NoSliceName", jmCount, [](auto& t, auto&) { t.sliceName = ""; },
                     "A file name for slice(s) must be given."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobInputTest, OverlongPathIsRefusedNotCut) {
    JobInputTexts t = Texts(jmMaxSize);
    t.maxSize = "100";
    t.source = dir / std::string(600, 'a');
    // rfind with position 0 can match only at the start, so this asks whether the error begins
    // with these words, whatever follows them.
    EXPECT_EQ(Read(t).rfind("The path is too long", 0), 0u);
}

// In this mode only the count is read. Junk in the other fields must not block the job, as a user
// may have left it there before changing the mode.
TEST_F(JobInputTest, FieldsOfOtherModesAreNotRead) {
    JobInputTexts t = Texts(jmCount);
    t.count = "3";
    t.maxSize = "junk";
    t.startOffset = "junk";
    EXPECT_EQ(Read(t), "");
    EXPECT_EQ(job.sliceCount, 3);
}

TEST_F(JobInputTest, FillsTheJobFromTheTexts) {
    JobInputTexts t = Texts(jmMaxSize);
    t.maxSize = "+250";
    // A target left from an earlier job: reading new input must empty the list, which the check
    // for nullptr below confirms.
    AppendTarget(job.targets, "left.over", 0, 1);
    ASSERT_EQ(Read(t), "");
    EXPECT_EQ(job.mode, jmMaxSize);
    EXPECT_EQ(job.notifyWindow, &window);
    EXPECT_EQ(job.sourcePath, dir / "src.bin");
    EXPECT_EQ(job.sourceName, "src.bin");
    EXPECT_EQ(job.sourceSize, 1000);
    EXPECT_EQ(job.sliceSize, 250);
    EXPECT_EQ(job.sliceName, dir / "part.dat");
    // The batch file sits beside the slices, with the slice name's extension replaced: part.dat
    // gives part.bat.
    EXPECT_EQ(job.batchPath, dir / "part.bat");
    EXPECT_EQ(job.targets, nullptr);
    // The target folder exists, so there was nothing to ask.
    EXPECT_TRUE(host.boxes.empty());
}

// Both offsets are past 32 bits, and the last byte counts as part of the slice: 5368709119 -
// 5000000000 + 1 = 368709120. They also lie far beyond the 1000-byte source, which is no error at
// this stage.
TEST_F(JobInputTest, SingleSliceOffsetsAre64Bit) {
    JobInputTexts t = Texts(jmSingle);
    t.startOffset = "5000000000";
    t.endOffset = "5368709119";
    ASSERT_EQ(Read(t), "");
    EXPECT_EQ(job.firstByte, 5000000000LL);
    EXPECT_EQ(job.lastByte, 5368709119LL);
    EXPECT_EQ(job.sliceSize, 368709120LL);
}

// Reading refuses only what is not a number. Whether a value makes sense is settled later, so -10
// arrives in the job unchanged.
TEST_F(JobInputTest, NegativeAndZeroNumbersPassToTheChecks) {
    JobInputTexts t = Texts(jmSingle);
    t.startOffset = "-10";
    t.endOffset = "0";
    EXPECT_EQ(Read(t), "");
    EXPECT_EQ(job.firstByte, -10);
}

TEST_F(JobInputTest, MissingFolderAnsweredYesIsCreatedWhole) {
    JobInputTexts t = Texts(jmCount);
    t.count = "2";
    t.sliceName = dir / "a/b/c/part";
    // One reply is enough for three missing levels: a, b and c are created after a single
    // question.
    host.answers = {mrYes};
    ASSERT_EQ(Read(t), "");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "The target folder does not exist, do you want to creat it?");
    EXPECT_EQ(host.boxes[0].caption, "Warning");
    EXPECT_EQ(host.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(test::Exists(dir / "a/b/c"));
    EXPECT_EQ(job.batchPath, dir / "a/b/c/part.bat");
}

TEST_F(JobInputTest, MissingFolderAnsweredNoOrClosedIs509) {
    // Closing the box without a choice must count as No. The first pass creates nothing, so the
    // second finds the folder missing again.
    for (int answer : {mrNo, mrNone}) {
        JobInputTexts t = Texts(jmCount);
        t.count = "2";
        t.sliceName = dir / "new/part";
        host.answers = {answer};
        EXPECT_EQ(Read(t), "The target folder does not exist.");
        EXPECT_FALSE(test::Exists(dir / "new"));
    }
}

// A name without a folder part leaves an empty target folder. The question is still asked, but
// even Yes ends in an error, and its text carries no path or system reason, unlike that of the
// next test.
TEST_F(JobInputTest, BareFileNameAsksAndCannotCreateAFolder) {
    JobInputTexts t = Texts(jmCount);
    t.count = "2";
    t.sliceName = "part";
    host.answers = {mrYes};
    EXPECT_EQ(Read(t), "Unable to create the target folder.");
    host.answers = {mrNo};
    EXPECT_EQ(Read(t), "The target folder does not exist.");
}

TEST_F(JobInputTest, FolderThatCannotBeCreatedIs508) {
    // A regular file stands where the path needs a folder, so the system refuses to create
    // anything below it, with ENOTDIR.
    test::WriteFile(dir / "file", "x");
    JobInputTexts t = Texts(jmCount);
    t.count = "2";
    t.sliceName = dir / "file/sub/part";
    host.answers = {mrYes};
    // The designed text, then the folder and the system's reason.
    EXPECT_EQ(Read(t), "Unable to create the target folder.\n" + (dir / "file/sub/") + ": " +
                           SysErrorMessage(ENOTDIR));
}

} // namespace
} // namespace parvex

namespace parvex {
namespace {

// Paths beyond the old 255/260-byte limits are kept whole and split whole.
TEST_F(JobInputTest, LongPathsKeepTheirRealNames) {
    // Built from two names because common file systems allow at most 255 bytes for a single one.
    // Together they add 351 bytes to the temporary folder's path, past both limits.
    std::string deep = dir / (std::string(200, 'a') + "/" + std::string(150, 'b'));
    // The folder is made beforehand, so no question comes up and the test is about the length
    // alone.
    std::filesystem::create_directories(deep);
    test::WriteFile(deep + "/src.bin", "0123456789");
    JobInputTexts t = Texts(jmCount);
    t.count = "2";
    t.source = deep + "/src.bin";
    t.sliceName = deep + "/part.x";
    ASSERT_EQ(Read(t), "");
    EXPECT_EQ(job.sourceName, "src.bin");
    EXPECT_EQ(job.sourcePath, deep + "/src.bin");
    EXPECT_EQ(job.sourceSize, 10);
    EXPECT_EQ(job.batchPath, deep + "/part.bat");
}

} // namespace
} // namespace parvex

namespace parvex {
namespace {

// Extreme typed offsets must not overflow on their way to the checks.
TEST_F(JobInputTest, ExtremeOffsetsReachTheChecksWithoutOverflow) {
    // The ends of the signed 64-bit range. Last minus first plus one is 2^64 here, which wraps to
    // 0; in signed arithmetic that would be undefined behaviour.
    JobInputTexts t = Texts(jmSingle);
    t.startOffset = "-9223372036854775808";
    t.endOffset = "9223372036854775807";
    ASSERT_EQ(Read(t), "");
    EXPECT_EQ(job.sliceSize, 0); // the wrapped size; CheckJob recomputes it after clamping
}

} // namespace
} // namespace parvex

namespace parvex {
namespace {

// A folder where a file belongs is refused before any question is asked or file written.
struct FolderCase {
    const char* name;
    const char* source;    // relative to the test's folder
    const char* sliceName; // relative to the test's folder
    const char* error;     // the message up to the path, which follows it
    // Given as typed, so a trailing slash in the input appears in the message as well.
    const char* named;     // the path the message names, relative to the test's folder
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class FolderRefusal : public JobInputTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderRefusal, SaysThePathIsAFolder) {
    // Only sub is made. The folder new stays missing, for the row that expects a refusal all the
    // same.
    std::filesystem::create_directories(dir / "sub");
    const FolderCase& c = GetParam();
    // The number fields of all three modes are filled in, so the folder is the only thing that can
    // be refused, whichever mode is set.
    for (std::uint8_t mode : {jmSingle, jmMaxSize, jmCount}) {
        JobInputTexts t = Texts(mode);
        t.source = dir / c.source;
        t.sliceName = dir / c.sliceName;
        t.startOffset = "0";
        t.endOffset = "9";
        t.maxSize = "100";
        t.count = "3";
        EXPECT_EQ(Read(t), std::string(c.error) + "\n" + (dir / c.named)) << int(mode);
    }
    // Holds for the missing folder new/ too: the refusal has to come before the offer to create
    // it.
    EXPECT_TRUE(host.boxes.empty());
    // This would be the batch file's path if sub/ were taken as a slice name with nothing after
    // the slash.
    EXPECT_FALSE(test::Exists(dir / "sub/.bat"));
    EXPECT_FALSE(test::Exists(dir / "new"));
}

// The rows need different evidence. sub and sub/.. show themselves as folders only when looked up
// on disk, while new/ does not exist and can be told only by its trailing slash.
INSTANTIATE_TEST_SUITE_P(
    Table, FolderRefusal,
    ::testing::Values(FolderCase{"SourceIsAFolder", "sub", "part",
                                 "The file selected for slicing is a folder:", "sub"},
                      FolderCase{"SourceEndsWithSlash", "sub/", "part",
                                 "The file selected for slicing is a folder:", "sub/"},
                      FolderCase{"SliceNameIsAFolder", "src.bin", "sub",
                                 "The file name for slice(s) is a folder:", "sub"},
                      FolderCase{"SliceNameIsItsParent", "src.bin", "sub/..",
                                 "The file name for slice(s) is a folder:", "sub/.."},
                      FolderCase{"SliceNameEndsWithSlash", "src.bin", "sub/",
                                 "The file name for slice(s) is a folder:", "sub/"},
                      FolderCase{"MissingFolderEndsWithSlash", "src.bin", "new/",
                                 "The file name for slice(s) is a folder:", "new/"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace parvex
