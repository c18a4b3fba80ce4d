#include "SliceSet.h"

#include "JoinTestUtil.h"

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
    SliceSet set;

    void Slices(int count) {
        for (int n = 1; n <= count; ++n)
            test::WriteFile(NumberedSliceName(dir / "part", n), test::PatternBytes(10 + n));
    }
    void Batch(const std::string& target, int count) {
        std::string text = "@echo off\nif exist \"" + target + "\" goto prompt\necho on\ncopy ";
        for (int n = 1; n <= count; ++n)
            text += "\"part." + std::string(n < 10 ? "00" : "0") + std::to_string(n) + "\" /b " +
                    (n < count ? "+ " : "");
        test::WriteFile(dir / "part.bat", text + "\"" + target + "\" /b\ngoto end\n");
    }
    void Checksums(const std::string& target, int count) {
        test::WriteFile(dir / "whole", "whole");
        test::WriteChecksumFile(dir / "part", count, dir / "whole", target);
    }
    std::string Find(const std::string& name) {
        return test::CaughtText([&] { FindSliceSet(dir / name, set, host); });
    }
};

class SliceSetTest : public ::testing::Test, public SetFolder {};

struct NameCase {
    const char* label;
    bool batch, shell, checksums;
    const char* expected;
    const char* from;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class OutputName : public SliceSetTest, public ::testing::WithParamInterface<NameCase> {};

// NAME.bat first, then NAME.sh, then the last line of NAME.sha256; and from whichever set
// file the user chose.
TEST_P(OutputName, ComesFromTheFirstSetFileThatNamesIt) {
    const NameCase& c = GetParam();
    Slices(3);
    if (c.batch) Batch("from bat.bin", 3);
    if (c.shell) test::WriteShellScript(dir / "part", "from sh.bin");
    if (c.checksums) Checksums("from sha.bin", 3);
    for (std::string chosen : {"part.002", "part.bat", "part.sh", "part.sha256"}) {
        if (!test::Exists(dir / chosen)) continue;
        SCOPED_TRACE(chosen);
        ASSERT_EQ(Find(chosen), "");
        EXPECT_EQ(set.outputName, c.expected);
        EXPECT_EQ(set.outputNameFrom, *c.from ? dir / c.from : "");
        EXPECT_EQ(set.slices.size(), 3u);
        EXPECT_EQ(set.hasWholeDigest, c.checksums);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutputName,
    ::testing::Values(NameCase{"All", true, true, true, "from bat.bin", "part.bat"},
                      NameCase{"ShellAndChecksums", false, true, true, "from sh.bin", "part.sh"},
                      NameCase{"ChecksumsOnly", false, false, true, "from sha.bin", "part.sha256"},
                      NameCase{"SlicesOnly", false, false, false, "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// Numbers, not names, give the order: part.1000 follows part.999.
TEST_F(SliceSetTest, OrdersSlicesByNumber) {
    for (int n = 1; n <= 1001; ++n)
        test::WriteFile(NumberedSliceName(dir / "part", n), "");
    ASSERT_EQ(Find("part.1001"), "");
    ASSERT_EQ(set.slices.size(), 1001u);
    EXPECT_EQ(set.slices[998].fileName, dir / "part.999");
    EXPECT_EQ(set.slices[999].fileName, dir / "part.1000");
    EXPECT_EQ(set.slices[1000].fileName, dir / "part.1001");
}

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

class SliceSetErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SliceSetErrors, AreJobErrorsNamingTheFile) {
    SetFolder t;
    GetParam().arrange(t);
    std::string expected = GetParam().expected;
    for (std::size_t at; (at = expected.find("DIR")) != std::string::npos;)
        expected.replace(at, 3, t.dir.path());
    EXPECT_EQ(t.Find(GetParam().chosen), expected);
}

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
                  "Unable to find \"DIR/part.001\":\nNo such file or directory"},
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
                      t.Slices(2), test::WriteFile(t.dir / "part.sha256",
                                                   test::ChecksumLineOf("a", "other.001") +
                                                       test::ChecksumLineOf("a", "x"));
                  },
                  "part.001",
                  "The checksum file \"DIR/part.sha256\" does not list the slices of this set."},
        ErrorCase{"ChecksumFileDamaged",
                  [](SetFolder& t) {
                      t.Slices(2), test::WriteFile(t.dir / "part.sha256",
                                                   test::ChecksumLineOf("a", "part.001") + "x\n");
                  },
                  "part.001",
                  "The checksum file \"DIR/part.sha256\" is damaged: line 2 is not a checksum "
                  "line."}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace parvex
