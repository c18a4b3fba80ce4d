/*
 * Runs the slicing tool on generated sources and checks the optional files it puts beside the
 * slices: a checksum list, a shell join script and PAR2 recovery files. A job test writes a source
 * into a temporary folder, runs the tool with its output there too, then compares the exit code,
 * the report and the files found. Where sha256sum or par2 can judge the result, the test runs that
 * program instead of comparing bytes. Option parsing is checked apart from any job, by calling
 * cli::ParseSliceArgs directly.
 */
#include "SliceArgs.h"
#include "TempDir.h"
#include "ToolRunner.h"
#ifdef _WIN32
#include "SetFiles.h"
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace parvex::test {
namespace {

struct FlagCase {
    const char* label;
    std::vector<std::string> flags;
    // These two are expectations checked both ways: false means that the file and its report line
    // must be absent.
    bool checksums;
    bool joinScript;
};

class SliceToolExtras : public ::testing::TestWithParam<FlagCase> {
  protected:
    // gtest builds a new fixture for each table row, so a file left by one row cannot satisfy or
    // break the checks of another.
    TempDir dir;
};

// The files appear only when asked for, so that callers from before get what they got.
TEST_P(SliceToolExtras, WritesWhatTheFlagsAskFor) {
    const FlagCase& c = GetParam();
    const std::string source = PatternBytes(300000, 5);
    WriteFile(dir / "src.bin", source);
    // A copy, because the row behind GetParam() is const and the mode and paths still have to be
    // added.
    std::vector<std::string> args = c.flags;
    for (const char* a : {"--count", "3"})
        args.push_back(a);
    args.push_back(dir / "src.bin");
    args.push_back(dir / "part");

    ToolResult r = RunTool(args);

    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Exists(dir / "part.sha256"), c.checksums);
    EXPECT_EQ(Exists(dir / "part.sh"), c.joinScript);
    // The line feeds at both ends make the text match only as a line of its own; comparing the
    // search result with the flag covers presence and absence at once.
    EXPECT_EQ(r.out.find("\n Checksum file: part.sha256\n") != std::string::npos, c.checksums);
    EXPECT_EQ(r.out.find("\n Join script: part.sh\n") != std::string::npos, c.joinScript);
    // Expected in every row: the batch file depends on the slice count, not on these flags.
    EXPECT_NE(r.out.find(" Concatenation file: part.bat\n"), std::string::npos);
    if (c.checksums) {
#ifdef _WIN32
        // No sha256sum here: the lines it would check, written out.
        std::string lines;
        // The order counts, as the whole file is compared: the slices by number first, the source
        // last.
        for (const char* slice : {"part.001", "part.002", "part.003"})
            lines += ChecksumLineOf(ReadFile(dir / slice), slice);
        EXPECT_EQ(ReadFile(dir / "part.sha256"), lines + ChecksumLineOf(source, "src.bin"));
#else
        // The list holds bare names, which sha256sum looks up in the current folder, hence the cd.
        // Its exit code is 0 only if every listed file matches.
        const std::string check = "cd '" + dir.path() + "' && sha256sum --quiet -c part.sha256";
        EXPECT_EQ(std::system(check.c_str()), 0);
#endif
    }
#ifndef _WIN32
    // Windows files have no execute permission.
    if (c.joinScript) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / "part.sh").c_str(), &st), 0);
        EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    }
#endif
}

// The label becomes the end of the test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Table, SliceToolExtras,
                         ::testing::Values(FlagCase{"None", {}, false, false},
                                           FlagCase{"Checksums", {"--checksums"}, true, false},
                                           FlagCase{"Script", {"--sh"}, false, true},
                                           FlagCase{"Both", {"--sh", "--checksums"}, true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SliceToolExtrasUsage, NamesBothFlags) {
    const std::string usage = cli::kSliceUsage;
    EXPECT_NE(usage.find("--checksums"), std::string::npos);
    EXPECT_NE(usage.find("--sh"), std::string::npos);
    // The flags stand before the mode and after both paths on purpose: neither place may matter.
    // The second parse below shows that both are off by default.
    cli::SliceOptions o = cli::ParseSliceArgs({"--checksums", "--size", "1", "a", "b", "--sh"});
    EXPECT_TRUE(o.checksums);
    EXPECT_TRUE(o.joinScript);
    cli::SliceOptions plain = cli::ParseSliceArgs({"--size", "1", "a", "b"});
    EXPECT_FALSE(plain.checksums);
    EXPECT_FALSE(plain.joinScript);
}

} // namespace
} // namespace parvex::test

namespace parvex::test {
namespace {

struct RecoveryArgsCase {
    const char* label;
    std::vector<std::string> args;
    std::uint32_t blocks; // 0 with error: refused
    // The exact exception text, or "" where the arguments must be accepted; never null, since it
    // is compared with a std::string.
    const char* error;
};

class SliceToolRecoveryArgs : public ::testing::TestWithParam<RecoveryArgsCase> {};

TEST_P(SliceToolRecoveryArgs, CountOrUsageError) {
    const RecoveryArgsCase& c = GetParam();
    std::string error;
    // Stays 0 when the parser throws, because the assignment is never reached. A refused row
    // therefore expects 0 as "Off" does, and the error text tells them apart.
    std::uint32_t blocks = 0;
    try {
        blocks = cli::ParseSliceArgs(c.args).recoveryBlocks;
    } catch (const cli::UsageError& e) {
        error = e.what();
    }
    EXPECT_EQ(blocks, c.blocks);
    EXPECT_EQ(error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SliceToolRecoveryArgs,
    ::testing::Values(
        RecoveryArgsCase{"Off", {"--size", "1", "a", "b"}, 0, ""},
        RecoveryArgsCase{"Apart", {"--recovery", "2", "--size", "1", "a", "b"}, 2, ""},
        RecoveryArgsCase{"Joined", {"--count", "3", "--recovery=3", "a", "b"}, 3, ""},
        RecoveryArgsCase{"Zero",
                         {"--recovery=0", "--size", "1", "a", "b"},
                         0,
                         "--recovery needs a whole number of slices from 1 up, not \"0\""},
        RecoveryArgsCase{"NotANumber",
                         {"--recovery", "two", "--size", "1", "a", "b"},
                         0,
                         "--recovery needs a whole number of slices from 1 up, not \"two\""},
        RecoveryArgsCase{"Missing",
                         {"--size", "1", "a", "b", "--recovery"},
                         0,
                         "option --recovery needs a value"},
        RecoveryArgsCase{"OneRange",
                         {"--range", "0", "9", "--recovery", "1", "a", "b"},
                         0,
                         "--recovery needs two or more slices (--size or --count)"}),
    [](const auto& info) { return std::string(info.param.label); });

// The files are named in the report and checked by par2 where it is installed; more blocks
// than slices is a job error before anything is written.
TEST(SliceToolRecovery, WritesTheSetOrRefusesBeforeWriting) {
    TempDir dir;
    // 300001 is no multiple of 3, so the set has to cope with slices of unequal length.
    WriteFile(dir / "src.bin", PatternBytes(300001, 9));
    ToolResult r = RunTool({"--count", "3", "--recovery", "2", dir / "src.bin", dir / "part"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // In PAR2 names "vol1+1" means one block, starting at block 1; the two blocks asked for are
    // thus expected in a file each, beside the index file.
    for (const char* name : {"part.par2", "part.vol0+1.par2", "part.vol1+1.par2"}) {
        EXPECT_TRUE(Exists(dir / name)) << name;
        EXPECT_NE(r.out.find(std::string("\n Recovery file: ") + name + "\n"), std::string::npos);
    }
    // Without par2 the test still passes, on the names and the report alone.
    if (std::system("command -v par2 >/dev/null 2>&1") == 0) {
        const std::string check = "cd '" + dir.path() + "' && par2 verify -t1 -q -q part.par2";
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
    TempDir other;
    WriteFile(other / "src.bin", PatternBytes(3000, 9));
    r = RunTool({"--count", "2", "--recovery", "3", other / "src.bin", other / "part"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("at most as many slices as there are (2)"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(other / "part.001"));
}

// Fewer bytes than slices: the recovery files leave the empty slices out, as PAR2 has it,
// so that par2 reads the set and rebuilds what is lost.
TEST(SliceToolRecovery, EmptySlicesAreLeftOutOfTheRecoverySet) {
    TempDir dir;
    WriteFile(dir / "src.bin", "abc");
    ToolResult r = RunTool({"--count", "5", "--recovery", "2", dir / "src.bin", dir / "s"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (std::system("command -v par2 >/dev/null 2>&1") == 0) {
        // Losing a slice makes par2 use the recovery data, which a mere verify would not. The five
        // slices are "a", "b", "c" and two empty ones, so the second must come back as "b".
        std::remove((dir / "s.002").c_str());
        const std::string repair = "cd '" + dir.path() + "' && par2 repair -q -q s.par2 >/dev/null";
        EXPECT_EQ(std::system(repair.c_str()), 0);
        EXPECT_EQ(ReadFile(dir / "s.002"), "b");
    }
}

} // namespace
} // namespace parvex::test
