/*
 * Runs the real parvex-join on sets made by the real slicer and checks exit code, output, errors
 * and the files left behind. JoinToolSet prepares a set in a temporary folder; the test classes
 * inherit it beside their GoogleTest base, so each test has its own. The usual order is Make, then
 * an optional change to the set, then the tool, then the comparison with the kept source. Status
 * and usage errors are driven by tables, and the last part stops a running join with signals.
 */
#include "SetFiles.h"
#include "TempDir.h"
#include "ToolRunner.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace parvex::test {
namespace {

// A source "src/src.bin" sliced by parvex-slice into "set/part.NNN" with its "part.bat";
// the checksum file on request.
class JoinToolSet {
  public:
    TempDir dir;
    std::string source;

    // Without a name this gives the folder itself, with a slash at the end.
    std::string Set(const std::string& name = "") const { return dir / ("set/" + name); }
    // Where the tool puts the joined file when no --output is given: beside the slices, under the
    // name of the source.
    std::string Out() const { return Set("src.bin"); }

    // Makes the folders, the source, the slices and, if asked, the checksum file, in that order,
    // as each step needs the one before. A size of 3500 with slices of 1000 gives three slices of
    // 1000 bytes and one of 500.
    void Make(std::size_t size, const std::string& sliceSize, bool checksums) {
        std::filesystem::create_directory(dir / "src");
        std::filesystem::create_directory(dir / "set");
        source = PatternBytes(size, 21);
        WriteFile(dir / "src/src.bin", source);
        ToolResult r = RunTool({"--quiet", "--size", sliceSize, dir / "src/src.bin", Set("part")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        if (!checksums) return;
        int n = 0;
        // Counts the slices by trying the numbers from 1 until one does not exist.
        while (Exists(NumberedSliceName(Set("part"), n + 1)))
            ++n;
        WriteChecksumFile(Set("part"), n, dir / "src/src.bin", "src.bin");
    }
    // A sorted set, so two listings compare equal whatever order the directory yields.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Set()))
            names.insert(e.path().filename().string());
        return names;
    }
    // As "sha256sum part.0* > part.sha256" writes it: no line for the joined file.
    void ChecksumsOfTheSlicesAlone() const {
        // Reads the slices as they are now, so a test that wants a damaged slice has to call this
        // before it does the damage. The text replaces the checksum file that Make wrote.
        std::string text;
        for (int n = 1; Exists(NumberedSliceName(Set("part"), n)); ++n)
            text += ChecksumLineOf(ReadFile(NumberedSliceName(Set("part"), n)),
                                   ExtractName(NumberedSliceName(Set("part"), n)));
        WriteFile(Set("part.sha256"), text);
    }
    static std::string ExtractName(const std::string& path) {
        // For a path without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text
        // is returned.
        return path.substr(path.rfind('/') + 1);
    }
    // SET stands for the set's folder in arguments and expected texts.
    std::string Expand(std::string text) const {
        // Each search starts again from the front, so the folder's path must not hold the capitals
        // SET itself.
        for (std::size_t at; (at = text.find("SET")) != std::string::npos;)
            text.replace(at, 3, dir / "set");
        return text;
    }
};

// Changes one bit and keeps the length, so the damage can be seen only by comparing contents or
// checksums. The position must lie inside the file.
void FlipByte(const std::string& path, std::size_t at) {
    std::string bytes = ReadFile(path);
    bytes[at] = static_cast<char>(bytes[at] ^ 1);
    WriteFile(path, bytes);
}

// One state of the set, one call of the tool and the full result expected from it.
struct StatusCase {
    const char* label;
    bool checksums;
    // Runs after the set is made and before the tool starts; an empty lambda leaves the set
    // intact.
    std::function<void(JoinToolSet&)> arrange;
    std::vector<std::string> args;
    int exitCode;
    std::string outEnd; // how standard output ends
    std::string err;    // standard error exactly
    bool joined;        // the source is there under the output name afterwards
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.label;
}

class JoinToolStatus : public ::testing::TestWithParam<StatusCase>, public JoinToolSet {};

TEST_P(JoinToolStatus, ReportsAndExitsAsDocumented) {
    const StatusCase& c = GetParam();
    Make(3500, "1000", c.checksums);
    // The fixture is itself the JoinToolSet that the lambda changes.
    c.arrange(*this);
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(Expand(a));

    ToolResult r = RunProgram(PARVEX_JOIN_PATH, args);

    EXPECT_EQ(r.exitCode, c.exitCode);
    // Only the end is compared, and an empty outEnd fits any output. Cases that leave it empty
    // therefore say nothing about standard output.
    EXPECT_TRUE(r.out.ends_with(c.outEnd)) << r.out;
    EXPECT_EQ(r.err, Expand(c.err));
    // Compares the contents as well as the name: after the answer No the older file is still
    // there, which must count as not joined.
    EXPECT_EQ(Exists(Out()) && ReadFile(Out()) == source, c.joined);
}

const char* const kJoinedChecked =
    "\nFile joining completed successfully; the content matches the checksum file.\n";
// The last two of the four slice lines, enough to show that the status column is there. It is a
// std::string so that the table can append to it with a plus sign.
const std::string kSliceLines = "        part.003         1,000       OK\n"
                                "        part.004           500       OK\n";

// The set may be named by a slice, its part.bat or its checksum file. Without checksums the slice
// lines have no status. When a join meets damage in part.003, part.004 is still listed but gets no
// status, and no output remains. Exit code 1 covers failed jobs, found damage and a refused
// overwrite alike. The output name can come from part.bat or from the checksum file; once neither
// supplies it, the tool asks for --output.
INSTANTIATE_TEST_SUITE_P(
    Table, JoinToolStatus,
    ::testing::Values(
        StatusCase{"JoinChecked",
                   true,
                   [](JoinToolSet&) {},
                   {"SET/part.002"},
                   0,
                   kSliceLines + kJoinedChecked,
                   "",
                   true},
        StatusCase{"JoinUnchecked",
                   false,
                   [](JoinToolSet&) {},
                   {"SET/part.bat"},
                   0,
                   "        part.004           500\n\nFile joining completed successfully; "
                   "the content was not verified (no checksum file).\n",
                   "",
                   true},
        StatusCase{"JoinDamaged",
                   true,
                   [](JoinToolSet& s) { FlipByte(s.Set("part.003"), 5); },
                   {"SET/part.001"},
                   1,
                   "        part.003         1,000  damaged\n        part.004           500\n\n"
                   "Not joined: 1 damaged slice.\n\n*** File joining failed. ***\n",
                   "Error: The slice \"SET/part.003\" is damaged: it does not match its checksum "
                   "in \"SET/part.sha256\".\n",
                   false},
        StatusCase{"VerifyGood",
                   true,
                   [](JoinToolSet&) {},
                   {"--verify-only", "SET/part.sha256"},
                   0,
                   kSliceLines + "\nVerification completed: every slice is OK.\n",
                   "",
                   false},
        StatusCase{"VerifyDamaged",
                   true,
                   [](JoinToolSet& s) { FlipByte(s.Set("part.004"), 0); },
                   {"SET/part.sha256", "--verify-only"},
                   1,
                   "        part.004           500  damaged\n\nVerification failed: 1 damaged "
                   "slice.\n",
                   "",
                   false},
        StatusCase{"MissingSlice",
                   false,
                   [](JoinToolSet& s) { ::unlink(s.Set("part.002").c_str()); },
                   {"SET/part.001"},
                   1,
                   "",
                   "Error: The slice \"SET/part.002\" is missing.\n",
                   false},
        StatusCase{"OutputThereAnsweredNo",
                   false,
                   [](JoinToolSet& s) { WriteFile(s.Out(), "older"); },
                   {"SET/part.001"},
                   1,
                   "",
                   "Warning: The file \"SET/src.bin\" already exists. Overwrite? No (--yes answers "
                   "Yes)\nError: Joining canceled by user.\n",
                   false},
        StatusCase{"OutputThereAnsweredYes",
                   true,
                   [](JoinToolSet& s) { WriteFile(s.Out(), "older"); },
                   {"--yes", "SET/part.001"},
                   0,
                   kJoinedChecked,
                   "Warning: The file \"SET/src.bin\" already exists. Overwrite? Yes\n",
                   true},
        StatusCase{"ChecksumsOfTheSlicesAlone",
                   true,
                   [](JoinToolSet& s) { s.ChecksumsOfTheSlicesAlone(); },
                   {"SET/part.sha256"},
                   0,
                   kSliceLines + "\nFile joining completed successfully; every slice matches the "
                                 "checksum file, which lists no joined file.\n",
                   "",
                   true},
        StatusCase{"ChecksumsOfTheSlicesAloneDamaged",
                   true,
                   [](JoinToolSet& s) {
                       // First the checksums, then the damage: the other way round the file would
                       // hold the sum of the damaged bytes and the slice would pass.
                       s.ChecksumsOfTheSlicesAlone();
                       FlipByte(s.Set("part.004"), 1);
                   },
                   {"SET/part.001"},
                   1,
                   "        part.004           500  damaged\n\nNot joined: 1 damaged slice.\n\n"
                   "*** File joining failed. ***\n",
                   "Error: The slice \"SET/part.004\" is damaged: it does not match its checksum "
                   "in \"SET/part.sha256\".\n",
                   false},
        StatusCase{"ChecksumsOfTheSlicesAloneNoName",
                   true,
                   [](JoinToolSet& s) {
                       // This checksum file does not name the joined file, so with part.bat gone
                       // as well nothing in the set does.
                       s.ChecksumsOfTheSlicesAlone();
                       ::unlink(s.Set("part.bat").c_str());
                   },
                   {"SET/part.001"},
                   1,
                   "",
                   "No file of the slice set names the joined file: name it with --output.\n"
                   "Error: No name is known for the joined file.\n",
                   false},
        StatusCase{"NoNameKnown",
                   false,
                   [](JoinToolSet& s) { ::unlink(s.Set("part.bat").c_str()); },
                   {"SET/part.001"},
                   1,
                   "",
                   "No file of the slice set names the joined file: name it with --output.\n"
                   "Error: No name is known for the joined file.\n",
                   false}),
    [](const auto& info) { return std::string(info.param.label); });

// A command line that must be refused, and the reason given for it.
struct UsageCase {
    const char* label;
    std::vector<std::string> args;
    std::string reason;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.label;
}

class JoinToolWrongUsage : public ::testing::TestWithParam<UsageCase>, public JoinToolSet {};

// The reason and a pointer to --help, as parvex-slice says it; the whole usage would push the
// reason off a small terminal.
TEST_P(JoinToolWrongUsage, NamesTheReasonPointsToHelpAndExitsWithTwo) {
    // No set is made and the files named in the table do not exist, so the complaint has to come
    // from the arguments alone.
    ToolResult r = RunProgram(PARVEX_JOIN_PATH, GetParam().args);
    // 2 stands for wrong usage, apart from the 1 of a job that failed.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "parvex-join: " + GetParam().reason +
                         "\nTry 'parvex-join --help' for more information.\n");
}

// For --output a missing value and an empty one give the same message, and the two ways of writing
// the option count together as giving it twice.
INSTANTIATE_TEST_SUITE_P(
    Table, JoinToolWrongUsage,
    ::testing::Values(
        UsageCase{"NoArguments", {}, "FILE must be given"},
        UsageCase{"UnknownOption", {"--frobnicate", "a.001"}, "unknown option --frobnicate"},
        UsageCase{"TwoFiles", {"a.001", "b.001"}, "unexpected argument b.001"},
        UsageCase{"OutputWithoutPath", {"a.001", "--output"}, "option --output needs a value"},
        UsageCase{"OutputEmpty", {"--output=", "a.001"}, "option --output needs a value"},
        UsageCase{"OutputTwice",
                  {"--output", "x", "--output=y", "a.001"},
                  "option --output may be given once"},
        UsageCase{"ValueForAFlag",
                  {"--verify-only=yes", "a.001"},
                  "option --verify-only takes no value"}),
    [](const auto& info) { return std::string(info.param.label); });

class JoinToolUsage : public ::testing::Test, public JoinToolSet {};

TEST_F(JoinToolUsage, HelpPrintsTheUsage) {
    ToolResult help = RunProgram(PARVEX_JOIN_PATH, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Only the first line is fixed in full; of the rest the test asks just that --version is
    // mentioned.
    EXPECT_TRUE(help.out.starts_with("usage: parvex-join [--yes] [--quiet] [--verify-only] "
                                     "[--repair] [--output PATH] FILE\n"))
        << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
}

// "--output=PATH" as parvex-slice takes "--size=N".
TEST_F(JoinToolUsage, TakesTheOutputAfterEquals) {
    Make(2500, "1000", false);
    ToolResult r =
        RunProgram(PARVEX_JOIN_PATH, {"--quiet", "--output=" + Set("joined.bin"), Set("part.001")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(Set("joined.bin")), source);
    // The name given must replace the default one, not add a second file beside it.
    EXPECT_FALSE(Exists(Out()));
}

// --quiet leaves standard output empty after a join that succeeds; a verify that finds a
// damaged slice still writes the report, at the end.
TEST_F(JoinToolUsage, QuietWritesNothingUnlessTheJobFails) {
    Make(2500, "1000", true);
    ToolResult joined = RunProgram(PARVEX_JOIN_PATH, {"--quiet", Set("part.001")});
    EXPECT_EQ(joined.exitCode, 0) << joined.err;
    EXPECT_EQ(joined.out, "");
    EXPECT_EQ(joined.err, "");
    EXPECT_EQ(ReadFile(Out()), source);

    // The slice is damaged only after the join, so the same set serves for the success and for the
    // failure.
    FlipByte(Set("part.002"), 3);
    ToolResult damaged =
        RunProgram(PARVEX_JOIN_PATH, {"--verify-only", "--quiet", Set("part.001")});
    EXPECT_EQ(damaged.exitCode, 1);
    // The report held back by --quiet must be complete, with the line of the slice, and not just
    // the closing sentence.
    EXPECT_NE(damaged.out.find("        part.002         1,000  damaged\n"), std::string::npos)
        << damaged.out;
    EXPECT_TRUE(damaged.out.ends_with("\nVerification failed: 1 damaged slice.\n")) << damaged.out;
}

TEST_F(JoinToolUsage, PrintsItsVersion) {
    ToolResult r = RunProgram(PARVEX_JOIN_PATH, {"--version"});
    EXPECT_EQ(r.exitCode, 0);
    // PARVEX_VERSION is a string literal, joined to its neighbours when the test is compiled.
    EXPECT_EQ(r.out, "parvex-join (Parvex) " PARVEX_VERSION "\n");
    EXPECT_EQ(r.err, "");
}

#ifndef _WIN32
// Signals, and files made without a name, are POSIX's alone.

// 4,096 slices give 4,096 report lines; the test stops reading after the first, so the tool
// stalls on a full pipe in the middle of the join and the signal lands there.
class JoinToolSignal : public ::testing::TestWithParam<int>, public JoinToolSet {};

// Tells whether the file system of this folder can make a file without a name. O_TMPFILE takes the
// folder's path and needs write access; where it is not supported, open fails. The file vanishes
// on close, so the probe leaves nothing behind.
bool UnnamedFilesWork(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

TEST_P(JoinToolSignal, LeavesNoOutputAndNoTemporaryFile) {
    // 8 MiB is 8,388,608 bytes, and divided by 2048 that gives the 4096 slices.
    Make(8u << 20, "2048", true);
    // Taken before the tool starts, so that anything it leaves behind shows up as a difference.
    std::set<std::string> before = Entries();
    RunningTool tool(PARVEX_JOIN_PATH, {"--output", Set("joined.bin"), Set("part.sha256")});
    std::string out;
    for (std::string line = tool.ReadLine(); !line.empty(); line = tool.ReadLine()) {
        out += line;
        // Once the first slice is reported the join is under way; a signal sent earlier could hit
        // the tool while it is still starting.
        if (line.find(" part.001 ") != std::string::npos) break;
    }
    ASSERT_NE(out.find(" part.001 "), std::string::npos) << out;
    tool.Signal(GetParam());
    ToolResult r = tool.Wait();
    // Adds what the tool wrote after the last line read, so the end of the output can be checked
    // as one text.
    out += r.out;

    EXPECT_FALSE(Exists(Set("joined.bin")));
    // SIGKILL cannot be caught: no cleanup runs and no exit code is set, so the signal itself is
    // what ended the tool.
    if (GetParam() == SIGKILL) {
        EXPECT_EQ(r.termSignal, SIGKILL);
        // Only a file made without a name is gone after a crash.
        if (UnnamedFilesWork(Set())) {
            EXPECT_EQ(Entries(), before);
        }
        return;
    }
    // SIGTERM and SIGINT are both handled as a cancel: the tool exits by itself with 130, the
    // value shells use for SIGINT (128 + 2), and is not ended by the signal.
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_EQ(r.err, "");
    // The cancel is part of the report and no error, hence the empty standard error above.
    EXPECT_TRUE(out.ends_with("\n\n*** File joining was canceled. ***\n")) << out;
    EXPECT_EQ(Entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, JoinToolSignal, ::testing::Values(SIGTERM, SIGINT, SIGKILL),
                         [](const auto& info) {
                             // Names the cases in words, as the parameter is a bare number;
                             // anything but the first two is called Kill.
                             return std::string(info.param == SIGTERM  ? "Terminate"
                                                : info.param == SIGINT ? "Interrupt"
                                                                       : "Kill");
                         });
#endif

} // namespace
} // namespace parvex::test
