/*
 * Runs the slicing tool as a user would and compares what it leaves behind with what was asked
 * for: the bytes of the slices, the batch file that joins them, the text on both output streams
 * and the exit code. Two tables cover the ways to cut a source and the correction of ranges that
 * reach outside it; single tests cover the report, --quiet, --version, --help, bare names and
 * closed standard streams. Expected bytes are taken from the PatternBytes data that the source was
 * written from, often by calling it again, so equal arguments must give equal bytes.
 */
#include "TempDir.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace parvex::test {
namespace {

// One expected output file: its name inside the test folder and the part of the source it must
// hold. A size of 0 stands for a slice that exists but is empty.
struct Piece {
    std::string name;
    std::size_t start;
    std::size_t size;
};

struct ModeCase {
    const char* label;
    // Must not be empty: the test looks at the first entry, and only an exact "--range" there
    // marks a job with a single, unnumbered output.
    std::vector<std::string> modeArgs;
    std::size_t sourceSize;
    // Listed in source order and without gaps, except for a range, because the test joins them and
    // expects the whole source.
    std::vector<Piece> pieces;
};

// gtest finds this by argument-dependent lookup and prints the label instead of the raw bytes of
// the struct.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.label;
}

class SliceToolModeTest : public ::testing::TestWithParam<ModeCase> {
  protected:
    TempDir dir;
};

// Counts line feeds, so text after the last one is not counted: "a\nb" gives 1.
long CountLines(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

TEST_P(SliceToolModeTest, CutsTheSourceAsPlanned) {
    const ModeCase& c = GetParam();
    const std::string source = PatternBytes(c.sourceSize, 7);
    WriteFile(dir / "src.bin", source);
    // A range is written under exactly the name given, while the other modes take the name as a
    // base and append .001, .002 and so on.
    const bool single = c.modeArgs.front() == "--range";
    std::vector<std::string> args = c.modeArgs;
    args.push_back(dir / "src.bin");
    args.push_back(dir / (single ? "one.bin" : "part"));

    ToolResult r = RunTool(args);

    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string joined;
    int nonEmpty = 0;
    for (const Piece& p : c.pieces) {
        SCOPED_TRACE(p.name);
        // Stops the test at a missing slice, before ReadFile is asked for it.
        ASSERT_TRUE(Exists(dir / p.name));
        std::string bytes = ReadFile(dir / p.name);
        // An empty slice may start right at the end of the source: substr(2, 0) on 2 bytes is
        // valid and gives "", whereas a start beyond the end would throw.
        EXPECT_EQ(bytes, source.substr(p.start, p.size));
        joined += bytes;
        nonEmpty += p.size > 0;
    }
    if (!single) {
        EXPECT_EQ(joined, source);
        char next[16];
        // The number after the last expected slice, such as part.005 after four, to show that the
        // tool wrote no extra one.
        std::snprintf(next, sizeof next, "part.%03zu", c.pieces.size() + 1);
        EXPECT_FALSE(Exists(dir / next));
    }
    // A single slice needs no joining, so "BySizeWholeFile" and "Range" expect no batch file.
    EXPECT_EQ(Exists(dir / "part.bat"), c.pieces.size() > 1);
    // One report line per slice that holds data, as the window lists them.
    for (const Piece& p : c.pieces) {
        if (p.size > 0) {
            EXPECT_NE(r.out.find(" " + p.name + " "), std::string::npos) << p.name;
        }
    }
    // The fixed part is nine lines down to the column titles plus a blank line and the success
    // line. Four slices with data give 15 lines; "ByCountWithEmptySlices" gives 13, which also
    // shows that empty slices get no line.
    EXPECT_EQ(CountLines(r.out), 11 + nonEmpty); // header, slices, closing
    EXPECT_TRUE(r.out.ends_with("\n\nFile splitting completed successfully.\n")) << r.out;
}

// By size, the last slice takes the rest: 10000 at 3000 each leaves 1000. By count, the size is
// rounded up: 10001 in 3 gives 3334, 3334 and 3333. Both ends of a range are included, so 1000 to
// 1999 is 1000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Modes, SliceToolModeTest,
    ::testing::Values(
        ModeCase{"BySize",
                 {"--size", "3000"},
                 10000,
                 {{"part.001", 0, 3000},
                  {"part.002", 3000, 3000},
                  {"part.003", 6000, 3000},
                  {"part.004", 9000, 1000}}},
        ModeCase{
            "BySizeOfManyChunks",
            {"--size", "1500000"},
            3000001,
            {{"part.001", 0, 1500000}, {"part.002", 1500000, 1500000}, {"part.003", 3000000, 1}}},
        ModeCase{"BySizeWholeFile", {"--size", "5000"}, 5000, {{"part.001", 0, 5000}}},
        ModeCase{"BySizeWithUnitAfterEquals",
                 {"--size=1K"},
                 2500,
                 {{"part.001", 0, 1024}, {"part.002", 1024, 1024}, {"part.003", 2048, 452}}},
        ModeCase{"ByCount",
                 {"--count", "3"},
                 10001,
                 {{"part.001", 0, 3334}, {"part.002", 3334, 3334}, {"part.003", 6668, 3333}}},
        ModeCase{"ByCountWithEmptySlices",
                 {"--count", "4"},
                 2,
                 {{"part.001", 0, 1}, {"part.002", 1, 1}, {"part.003", 2, 0}, {"part.004", 2, 0}}},
        ModeCase{"Range", {"--range", "1000", "1999"}, 5000, {{"one.bin", 1000, 1000}}}),
    [](const auto& info) { return std::string(info.param.label); });

class SliceToolTest : public ::testing::Test {
  protected:
    TempDir dir;
};

TEST_F(SliceToolTest, WritesTheReassemblyScriptOfAThreeSliceJob) {
    WriteFile(dir / "report.pdf", PatternBytes(3000));
    ToolResult r = RunTool({"--count", "3", dir / "report.pdf", dir / "rep"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Compared in full, down to the missing line feed after "pause". The names carry no folder, so
    // the script works on the folder it is run in, and it skips the copy if the target already
    // exists.
    EXPECT_EQ(ReadFile(dir / "rep.bat"),
              "@echo off\n"
              "if exist \"report.pdf\" goto prompt\n"
              "echo on\n"
              "copy \"rep.001\" /b + \"rep.002\" /b + \"rep.003\" /b \"report.pdf\" /b\n"
              "goto end\n"
              ":prompt\n"
              "echo .\n"
              "@echo File already exists, can't concatenate slices!\n"
              "echo .\n"
              ":end\n"
              "\n"
              "rem Concatenation complete.\n"
              "pause");
}

// A bare slice name is a file in the folder the tool was started in, as any other file name on
// a command line; it was taken for a folder that is missing.
TEST_F(SliceToolTest, BareSliceNameIsInTheCurrentFolder) {
    WriteFile(dir / "movie.mkv", PatternBytes(3000));
#ifdef _WIN32
    ToolResult r =
        RunProgramIn(dir.path(), PARVEX_SLICE_PATH, {"--count", "2", "movie.mkv", "part"});
#else
    // "sh" fills $0, so the folder is $1 and the tool $2. Passed as arguments, the paths need no
    // quoting inside the script, and exec makes the exit code the tool's own.
    ToolResult r = RunProgram("/bin/sh", {"-c", "cd \"$1\" && exec \"$2\" --count 2 movie.mkv part",
                                          "sh", dir.path(), PARVEX_SLICE_PATH});
#endif
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir / "part.001") + ReadFile(dir / "part.002"), PatternBytes(3000));
    EXPECT_NE(r.out.find(" Concatenation file: part.bat\n"), std::string::npos) << r.out;
}

TEST_F(SliceToolTest, PrintsTheWholeReportOnStandardOutput) {
    WriteFile(dir / "src.bin", PatternBytes(2500));
    ToolResult r = RunTool({"--size", "1000", dir / "src.bin", dir / "part"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The source appears with the path as given, the batch file and slices by bare name. Numbers
    // are right-aligned with thousands separators, so a change of column width breaks this text.
    EXPECT_EQ(r.out, "File sliced by maximum size:\n"
                     "\n"
                     " Source file: " +
                         dir / "src.bin" +
                         "\n"
                         " Source size:             2,500\n"
                         " Slice count:                 3\n"
                         " Slice size:             1,000\n"
                         " Concatenation file: part.bat\n"
                         " Slice Files:\n"
                         "            Name          Size\n"
                         "        part.001         1,000\n"
                         "        part.002         1,000\n"
                         "        part.003           500\n"
                         "\n"
                         "File splitting completed successfully.\n");
}

// --quiet: a job that succeeds writes nothing on standard output; a job error still goes
// to standard error.
TEST_F(SliceToolTest, QuietWritesNothingWhenTheJobSucceeds) {
    WriteFile(dir / "src.bin", PatternBytes(2500));
    ToolResult r = RunTool({"--quiet", "--size", "1000", dir / "src.bin", dir / "part"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // Silence alone would also fit a tool that did nothing; the last 500 bytes show that the job
    // ran.
    EXPECT_EQ(ReadFile(dir / "part.003"), PatternBytes(2500).substr(2000));

    // Another base name keeps the slices of the first job out of this one.
    ToolResult refused = RunTool({"--quiet", "--size", "0", dir / "src.bin", dir / "zero"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "Error: The slice size must greater than zero.\n");
}

TEST_F(SliceToolTest, PrintsItsVersion) {
    ToolResult r = RunTool({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    // PARVEX_VERSION has to be a string literal from the build, as it is joined with its
    // neighbours at compile time.
    EXPECT_EQ(r.out, "parvex-slice (Parvex) " PARVEX_VERSION "\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(SliceToolTest, HelpShowsTheUnitsAndTheVersionOption) {
    ToolResult r = RunTool({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.starts_with("usage: parvex-slice ")) << r.out;
    EXPECT_NE(r.out.find("KiB, MiB, GiB"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--version"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

// Files the job opens must not take over a closed standard descriptor.
TEST_F(SliceToolTest, ClosedStandardStreamsKeepTheReportOutOfTheSlices) {
    const std::string source = PatternBytes(2500, 9);
    WriteFile(dir / "src.bin", source);
    // On POSIX a newly opened file gets the lowest free descriptor. With 0 to 2 closed, a slice
    // could become descriptor 1 and receive the report, which the comparison of bytes below would
    // reveal.
    ToolResult r = RunToolWithoutStandardStreams({"--size", "1000", dir / "src.bin", dir / "part"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReadFile(dir / "part.001") + ReadFile(dir / "part.002") + ReadFile(dir / "part.003"),
              source);
    // The batch file is opened by the job too, so its end is checked for stray report text.
    EXPECT_TRUE(ReadFile(dir / "part.bat").ends_with("rem Concatenation complete.\npause"));
}

struct ClampCase {
    const char* label;
    std::string first;
    std::string last;
    // All of standard error, not just a part of it.
    std::string warning;
    // The range after correction, not the one asked for.
    std::size_t start;
    std::size_t size;
};

void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << c.label;
}

class SliceToolClampTest : public ::testing::TestWithParam<ClampCase> {
  protected:
    TempDir dir;
};

// The window's correction boxes reach standard error as plain lines, line ends and all.
TEST_P(SliceToolClampTest, WarnsAndCutsTheCorrectedRange) {
    const ClampCase& c = GetParam();
    const std::string source = PatternBytes(1000, 3);
    WriteFile(dir / "src.bin", source);
    ToolResult r = RunTool({"--range", c.first, c.last, dir / "src.bin", dir / "one.bin"});
    // A corrected range still counts as success; only the warning tells of the change.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, c.warning);
    EXPECT_EQ(ReadFile(dir / "one.bin"), source.substr(c.start, c.size));
}

// Each row has one end outside the 1000 bytes. 500 to 5000 becomes 500 to 999, which is 500 bytes;
// -10 to 99 becomes 0 to 99, which is 100. "-10" also shows that a negative number is taken as a
// value, not as an option.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SliceToolClampTest,
    ::testing::Values(
        ClampCase{"LastBeyondEnd", "500", "5000",
                  "Warning: The last byte must be at least one byte less than source file "
                  "size.\nSetting last byte to 999\n",
                  500, 500},
        ClampCase{"FirstBelowZero", "-10", "99",
                  "Warning: The first byte of the slice can't be less than zero.\n"
                  "Setting first byte to 0.\n",
                  0, 100}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace parvex::test
