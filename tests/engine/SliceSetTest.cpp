/*
 * Checks what FindSliceSet makes of a folder: the slices in order, the joined file's name and
 * where it came from, the digests, the warnings and the error texts. SetFolder writes small slices
 * and set files into a temporary folder, and its Find runs the search, leaving the result in set,
 * the message boxes in host and the error text as the return value. Files must be in place before
 * Find is called, and the slices before SliceChecksums, which reads them back. Most expectations
 * sit in tables whose rows arrange a folder and give the result wanted from it.
 */
#include "SliceSet.h"

#include "JoinTestUtil.h"
#include "PathStyle.h"
#include "SysUtils.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

namespace parvex {
namespace {

using test::TempDir;

// Small slices "part.001", "part.002", ... beside whichever of the three set files a case
// asks for.
struct SetFolder {
    TempDir dir;
    test::FakeHost host;
    // Find may run several times on the same object, as OutputName does for each chosen file. The
    // slice count expected there stays 3 each time, so a search must replace what an earlier one
    // left here.
    SliceSet set;

    // Slice n is made with 10 + n pattern bytes, so part.001 gets 11 and part.003 gets 13. The
    // different lengths keep the digests apart, so a digest put with the wrong slice shows up.
    void Slices(int count) {
        for (int n = 1; n <= count; ++n)
            test::WriteFile(NumberedSliceName(dir / "part", n), test::PatternBytes(10 + n));
    }
    // The target appears twice, in the "if exist" line and at the end of the copy command. For two
    // slices the command is: copy "part.001" /b + "part.002" /b "target" /b. With a count of 0 it
    // lists no slice at all, which the NoSliceAtAll case relies on.
    void Batch(const std::string& target, int count) {
        std::string text = "@echo off\nif exist \"" + target + "\" goto prompt\necho on\ncopy ";
        // The number is padded by hand, "00" below 10 and "0" from there on, which gives three
        // digits for counts up to 99. The plus sign goes between slices only, not after the last.
        for (int n = 1; n <= count; ++n)
            text += "\"part." + std::string(n < 10 ? "00" : "0") + std::to_string(n) + "\" /b " +
                    (n < count ? "+ " : "");
        test::WriteFile(dir / "part.bat", text + "\"" + target + "\" /b\ngoto end\n");
    }
    // The file "whole" given as the joined file holds just that word, not the slices put together.
    // That is enough here, because the tests look at whether a whole digest was found and not at
    // its value.
    void Checksums(const std::string& target, int count) {
        test::WriteFile(dir / "whole", "whole");
        test::WriteChecksumFile(dir / "part", count, dir / "whole", target);
    }
    // As "sha256sum part.0* > part.sha256" writes it: no line for the joined file.
    void SliceChecksums(int count) {
        std::string text;
        // Each line is computed from the slice as it is on disk and carries its bare name, so
        // Slices must have run with at least this count.
        for (int n = 1; n <= count; ++n) {
            std::string slice = NumberedSliceName(dir / "part", n);
            text += test::ChecksumLineOf(test::ReadFile(slice), ExtractFileName(slice));
        }
        test::WriteFile(dir / "part.sha256", text);
    }
    // An empty text means that the search succeeded. Warnings do not show in it; they are found in
    // host.boxes.
    std::string Find(const std::string& name) {
        return test::CaughtText([&] { FindSliceSet(dir / name, set, host); });
    }
};

// SetFolder is a base rather than a member so that tests can call its helpers directly and a
// table's arrange function can be handed *this.
class SliceSetTest : public ::testing::Test, public SetFolder {};

// The text with "DIR/" standing for the test's folder, written with the system's separator,
// and "NOENT" for the system's text of a missing file.
std::string InTestFolder(std::string text, const TempDir& dir) {
    const std::string folder = dir.path() + PreferredSeparator();
    // The search starts again after each replacement, because a warning about two files holds
    // "DIR/" twice. The loop ends only if the folder's own path does not contain that text.
    for (std::size_t at; (at = text.find("DIR/")) != std::string::npos;)
        text.replace(at, 4, folder);
    // The system's text for ENOENT is asked for at run time instead of being written into the
    // table. Only the first mark is replaced, as an error text has one at most.
    if (auto at = text.find("NOENT"); at != std::string::npos)
        text.replace(at, 5, SysErrorMessage(ENOENT));
    return text;
}

struct SetNameCase {
    const char* label;
    bool batch, shell, checksums;
    const char* expected;
    // The set file that the name is expected from, or an empty string when no set file gives one.
    const char* from;
};

// GoogleTest finds this overload through the parameter's namespace and prints the label in its
// messages. Without it, it would fall back to dumping the bytes of the struct. The other case
// types have one for the same reason.
void PrintTo(const SetNameCase& c, std::ostream* os) {
    *os << c.label;
}

class OutputName : public SliceSetTest, public ::testing::WithParamInterface<SetNameCase> {};

// NAME.bat first, then NAME.sh, then the last line of NAME.sha256; and from whichever set
// file the user chose.
TEST_P(OutputName, ComesFromTheFirstSetFileThatNamesIt) {
    const SetNameCase& c = GetParam();
    Slices(3);
    // Each set file names a different joined file, so the resulting name shows which of them was
    // used.
    if (c.batch) Batch("from bat.bin", 3);
    if (c.shell) test::WriteShellScript(dir / "part", "from sh.bin");
    if (c.checksums) Checksums("from sha.bin", 3);
    // The choice must not change the result: a slice other than the first, or a set file of lower
    // rank, has to lead to the same name. Files that the case did not create are skipped.
    for (std::string chosen : {"part.002", "part.bat", "part.sh", "part.sha256"}) {
        if (!test::Exists(dir / chosen)) continue;
        SCOPED_TRACE(chosen);
        ASSERT_EQ(Find(chosen), "");
        EXPECT_EQ(set.outputName, c.expected);
        EXPECT_EQ(set.outputNameFrom, *c.from ? dir / c.from : "");
        EXPECT_EQ(set.slices.size(), 3u);
        // The digest does not depend on where the name came from: in the case All the name is the
        // batch file's, yet the checksum file still supplies the whole digest.
        EXPECT_EQ(set.hasWholeDigest, c.checksums);
    }
}

// The label becomes part of the test's name, so within a table it must be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Table, OutputName,
    ::testing::Values(SetNameCase{"All", true, true, true, "from bat.bin", "part.bat"},
                      SetNameCase{"ShellAndChecksums", false, true, true, "from sh.bin", "part.sh"},
                      SetNameCase{"ChecksumsOnly", false, false, true, "from sha.bin",
                                  "part.sha256"},
                      SetNameCase{"SlicesOnly", false, false, false, "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

struct ListCase {
    const char* label;
    // Takes the SetFolder by reference, so that one row can combine several helpers. The rows join
    // the calls with commas, which run from left to right, so slices exist before their checksums
    // are taken.
    std::function<void(SetFolder&)> arrange;
    std::string outputName;
    bool hasWholeDigest;
    std::size_t slices;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.label;
}

class ChecksumsOfTheSlicesAlone : public SliceSetTest,
                                  public ::testing::WithParamInterface<ListCase> {};

// A last line that names the next slice is a slice's, not the joined file's: the name then
// comes from another set file, or nowhere (the join asks for it), and every slice is still
// checked.
TEST_P(ChecksumsOfTheSlicesAlone, AreNotTakenForTheJoinedFile) {
    const ListCase& c = GetParam();
    c.arrange(*this);
    ASSERT_EQ(Find("part.sha256"), "");
    EXPECT_EQ(set.outputName, c.outputName);
    EXPECT_EQ(set.hasWholeDigest, c.hasWholeDigest);
    ASSERT_EQ(set.slices.size(), c.slices);
    for (const JoinSlice& slice : set.slices) {
        EXPECT_TRUE(slice.hasDigest) << slice.fileName;
        std::string bytes = test::ReadFile(slice.fileName);
        // Compares with a digest computed afresh from the slice's bytes, which proves that each
        // line went to its own slice and not merely that some digest was set.
        EXPECT_EQ(slice.expected, Sha256::Of(bytes.data(), bytes.size())) << slice.fileName;
    }
    // Neither a checksum file without a line for the joined file nor the agreement of two set
    // files is a reason to warn.
    EXPECT_TRUE(host.boxes.empty());
}

// With three slices the last line names part.003, just the number due after the two lines before
// it, so it counts as a slice. OneSlice is the smallest such case: its only line is also its last.
INSTANTIATE_TEST_SUITE_P(
    Table, ChecksumsOfTheSlicesAlone,
    ::testing::Values(
        ListCase{"Alone", [](SetFolder& t) { t.Slices(3), t.SliceChecksums(3); }, "", false, 3},
        ListCase{"OneSlice", [](SetFolder& t) { t.Slices(1), t.SliceChecksums(1); }, "", false, 1},
        ListCase{"BesideTheBatchFile",
                 [](SetFolder& t) { t.Slices(3), t.SliceChecksums(3), t.Batch("whole.bin", 3); },
                 "whole.bin", false, 3},
        ListCase{"BesideTheScript",
                 [](SetFolder& t) {
                     t.Slices(3), t.SliceChecksums(3);
                     test::WriteShellScript(t.dir / "part", "whole.bin");
                 },
                 "whole.bin", false, 3},
        // A source named like the next slice is the joined file where another set file says
        // so.
        ListCase{
            "JoinedFileNamedLikeTheNextSlice",
            [](SetFolder& t) { t.Slices(2), t.Checksums("part.003", 2), t.Batch("part.003", 2); },
            "part.003", true, 2},
        ListCase{"BatchFileListsOneSliceFewer",
                 [](SetFolder& t) {
                     // The checksum file ends with part.003 while the batch file lists only two
                     // slices, so that last line must be the joined file's. The expected name is
                     // part.003 and not x, without a warning: this batch text, which lacks the "if
                     // exist" line that Batch writes, serves as a list of slices and not as a
                     // source of the name.
                     t.Slices(2), t.Checksums("part.003", 2);
                     test::WriteFile(t.dir / "part.bat",
                                     "copy \"part.001\" /b + \"part.002\" /b \"x\" /b\n");
                 },
                 "part.003", true, 2}),
    [](const auto& info) { return std::string(info.param.label); });

struct DisagreeCase {
    const char* label;
    bool batch, shell, checksums;
    std::string warning; // DIR stands for the test's folder
};

void PrintTo(const DisagreeCase& c, std::ostream* os) {
    *os << c.label;
}

class SetFilesDisagree : public SliceSetTest, public ::testing::WithParamInterface<DisagreeCase> {};

// The first set file still names the joined file, and the checksum file still checks it.
TEST_P(SetFilesDisagree, WarnNamingBoth) {
    const DisagreeCase& c = GetParam();
    Slices(2);
    if (c.batch) Batch("from bat.bin", 2);
    // Beside a batch file the script is given the same name, so that the checksum file is the only
    // one to differ and a single warning is due.
    if (c.shell) test::WriteShellScript(dir / "part", c.batch ? "from bat.bin" : "from sh.bin");
    if (c.checksums) Checksums("from sha.bin", 2);
    ASSERT_EQ(Find("part.001"), "");
    EXPECT_EQ(set.outputName, c.batch ? "from bat.bin" : "from sh.bin");
    EXPECT_EQ(set.hasWholeDigest, c.checksums);
    std::string warning = InTestFolder(c.warning, dir);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, warning);
    EXPECT_EQ(host.boxes[0].caption, "Warning");
}

INSTANTIATE_TEST_SUITE_P(
    Table, SetFilesDisagree,
    ::testing::Values(
        DisagreeCase{"BatchAndChecksums", true, false, true,
                     "The files \"DIR/part.bat\" and \"DIR/part.sha256\" name different joined "
                     "files: \"from bat.bin\" and \"from sha.bin\". The joined file is checked "
                     "against the checksum of \"from sha.bin\"."},
        DisagreeCase{"ScriptAndChecksums", false, true, true,
                     "The files \"DIR/part.sh\" and \"DIR/part.sha256\" name different joined "
                     "files: \"from sh.bin\" and \"from sha.bin\". The joined file is checked "
                     "against the checksum of \"from sha.bin\"."},
        DisagreeCase{"AllThree", true, true, true,
                     "The files \"DIR/part.bat\" and \"DIR/part.sha256\" name different joined "
                     "files: \"from bat.bin\" and \"from sha.bin\". The joined file is checked "
                     "against the checksum of \"from sha.bin\"."}),
    [](const auto& info) { return std::string(info.param.label); });

// Without a checksum file the warning ends after the two names, as there is no checksum to say
// anything about.
TEST_F(SliceSetTest, BatchFileAndScriptThatDisagreeAreWarnedAbout) {
    Slices(2);
    Batch("a.bin", 2);
    test::WriteShellScript(dir / "part", "b.bin");
    ASSERT_EQ(Find("part.001"), "");
    EXPECT_EQ(set.outputName, "a.bin");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "The files \"" + (dir / "part.bat") + "\" and \"" +
                                      (dir / "part.sh") +
                                      "\" name different joined files: \"a.bin\" and \"b.bin\".");
}

// Numbers, not names, give the order: part.1000 follows part.999.
TEST_F(SliceSetTest, OrdersSlicesByNumber) {
    // Sorted as text, part.1000 would come before part.999. Empty files will do, since only names
    // and order matter here.
    for (int n = 1; n <= 1001; ++n)
        test::WriteFile(NumberedSliceName(dir / "part", n), "");
    // Choosing the last slice also shows that the search goes back to the first one.
    ASSERT_EQ(Find("part.1001"), "");
    ASSERT_EQ(set.slices.size(), 1001u);
    // Slice n stands at index n - 1, so the step from three digits to four lies between 998 and
    // 999.
    EXPECT_EQ(set.slices[998].fileName, dir / "part.999");
    EXPECT_EQ(set.slices[999].fileName, dir / "part.1000");
    EXPECT_EQ(set.slices[1000].fileName, dir / "part.1001");
}

// The checksum file lists three slices, which settles where the set ends, so part.1000 is only
// left out. Without such a list the same kind of file points to a gap: in the case
// ThousandAfterAGap it makes part.004 a missing slice.
TEST_F(SliceSetTest, LeavesOutAFileBeyondTheListedSlicesWithAWarning) {
    Slices(3);
    Checksums("whole.bin", 3);
    test::WriteFile(dir / "part.1000", "stray");
    ASSERT_EQ(Find("part.001"), "");
    EXPECT_EQ(set.slices.size(), 3u);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text,
              "The file \"" + (dir / "part.1000") + "\" is not listed in the set and is left out.");
    EXPECT_EQ(host.boxes[0].caption, "Warning");
}

struct ErrorCase {
    const char* label;
    std::function<void(SetFolder&)> arrange;
    const char* chosen;
    std::string expected; // DIR stands for the test's folder
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.label;
}

// Not built on SetFolder, unlike the other fixtures; the test makes its own and passes it to the
// row.
class SliceSetErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SliceSetErrors, AreJobErrorsNamingTheFile) {
    SetFolder t;
    GetParam().arrange(t);
    std::string expected = InTestFolder(GetParam().expected, t.dir);
    // The whole text is compared, so a search that wrongly succeeds fails here too, with an empty
    // text.
    EXPECT_EQ(t.Find(GetParam().chosen), expected);
}

// A gap is noticed in two ways. A higher number on disk reveals it, as when part.002 is removed
// from four slices; or a set file lists more than there is, as when the batch file names four
// slices and three exist. The first missing number is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Table, SliceSetErrors,
    ::testing::Values(
        ErrorCase{"NotASetFile",
                  [](SetFolder& t) { t.Slices(2), test::WriteFile(t.dir / "part.txt", ""); },
                  "part.txt",
                  "The file \"DIR/part.txt\" is not part of a slice set: choose a slice "
                  "(NAME.001), NAME.bat, NAME.sh or NAME.sha256."},
        ErrorCase{"NotNumberedLikeASlice",
                  [](SetFolder& t) { t.Slices(2), test::WriteFile(t.dir / "part.01", ""); },
                  "part.01",
                  "The file \"DIR/part.01\" is not part of a slice set: choose a slice "
                  "(NAME.001), NAME.bat, NAME.sh or NAME.sha256."},
        ErrorCase{"ChosenFileMissing", [](SetFolder&) {}, "part.001",
                  "Unable to find \"DIR/part.001\":\nNOENT"},
        ErrorCase{"GapBeforeAHigherNumber",
                  [](SetFolder& t) { t.Slices(4), ::unlink((t.dir / "part.002").c_str()); },
                  "part.001", "The slice \"DIR/part.002\" is missing."},
        ErrorCase{"ThousandAfterAGap",
                  [](SetFolder& t) { t.Slices(3), test::WriteFile(t.dir / "part.1000", ""); },
                  "part.001", "The slice \"DIR/part.004\" is missing."},
        ErrorCase{"LastListedSliceMissing", [](SetFolder& t) { t.Slices(3), t.Batch("x.bin", 4); },
                  "part.bat", "The slice \"DIR/part.004\" is missing."},
        ErrorCase{"NoSliceAtAll", [](SetFolder& t) { t.Batch("x.bin", 0); }, "part.bat",
                  "The slice \"DIR/part.001\" is missing."},
        ErrorCase{"SliceIsAFolder",
                  [](SetFolder& t) {
                      // The folder bears the name of the third slice and the batch file lists it,
                      // so it can be neither passed over nor reported as missing.
                      t.Slices(2), std::filesystem::create_directory(t.dir / "part.003");
                      t.Batch("x.bin", 3);
                  },
                  "part.001", "The slice \"DIR/part.003\" is not a regular file."},
        ErrorCase{"ShellNamesAPath",
                  [](SetFolder& t) { t.Slices(2), test::WriteShellScript(t.dir / "part", "../x"); },
                  "part.sh",
                  "The file \"DIR/part.sh\" names the joined file \"../x\", which is not a plain "
                  "file name."},
        ErrorCase{"ChecksumsNameAPath",
                  [](SetFolder& t) { t.Slices(2), t.Checksums("/etc/passwd", 2); }, "part.001",
                  "The file \"DIR/part.sha256\" names the joined file \"/etc/passwd\", which is "
                  "not a plain file name."},
        ErrorCase{"ChecksumsOfAnotherSet",
                  [](SetFolder& t) {
                      // Both lines are well formed, so the file is not damaged; it is refused
                      // because its first line names a slice of another set.
                      t.Slices(2), test::WriteFile(t.dir / "part.sha256",
                                                   test::ChecksumLineOf("a", "other.001") +
                                                       test::ChecksumLineOf("a", "x"));
                  },
                  "part.001",
                  "The checksum file \"DIR/part.sha256\" does not list the slices of this set."},
        ErrorCase{"ChecksumsOfTheJoinedFileAlone",
                  [](SetFolder& t) {
                      // A single line that names no slice leaves nothing to check the slices
                      // against, so it is refused like the checksums of another set.
                      t.Slices(2), test::WriteFile(t.dir / "part.sha256",
                                                   test::ChecksumLineOf("a", "whole.bin"));
                  },
                  "part.001",
                  "The checksum file \"DIR/part.sha256\" does not list the slices of this set."},
        ErrorCase{"ChecksumFileDamaged",
                  [](SetFolder& t) {
                      // The first line is valid, so the expected line number 2 shows that lines
                      // are counted from 1.
                      t.Slices(2), test::WriteFile(t.dir / "part.sha256",
                                                   test::ChecksumLineOf("a", "part.001") + "x\n");
                  },
                  "part.001",
                  "The checksum file \"DIR/part.sha256\" is damaged: line 2 is not a checksum "
                  "line."}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace parvex
