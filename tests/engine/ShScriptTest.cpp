/*
 * Runs the generated join script in real shells and checks what it leaves on disk. A test builds a
 * ScriptSet in its own TempDir, damages or prepares the folder, appends the script's path to a
 * shell's argv and passes that to RunScript, then compares the exit code, the exact error text,
 * the joined bytes and often the folder's listing. Large tables of cases run in one shell or a
 * few, while combined cases and the rules run in every entry of kShells. The last tests call
 * QuoteForSh and JoinScriptText directly and start no shell.
 */
#include "ShScript.h"

#include "ShScriptSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace parvex {
namespace {

using test::Exists;
using test::kShells;
using test::Listing;
using test::ReadFile;
using test::RunScript;
using test::ScriptResult;
using test::ScriptSet;
using test::Shell;
using test::TempDir;
using test::WriteFile;

const char* const kExists = "File already exists, can't concatenate slices!\n";

// The label ends up in the gtest case name, so it holds letters and digits only. The text becomes
// part of file and folder names, so it must not hold a slash.
struct NameCase {
    const char* label;
    std::string text; // stands in the slice names, the source's name and the folder's
    int slices;
};

class JoinScriptNames : public ::testing::TestWithParam<std::tuple<Shell, NameCase>> {
  protected:
    // A skip in SetUp keeps the test body from running, so a shell that is not installed shows as
    // skipped and not as a failed join.
    void SetUp() override { PARVEX_SKIP_UNLESS_INSTALLED(std::get<0>(GetParam())); }
    TempDir dir;
};

// Whatever a name holds is taken literally: the file appears under exactly the source's
// name with the source's bytes, nothing else is left, and no part of a name ran.
TEST_P(JoinScriptNames, JoinsIntoTheExactSourceName) {
    const auto& [shell, c] = GetParam();
    ScriptSet set(dir, "set " + c.text, c.text, c.text + ".orig", c.slices);
    // Taken before the run: with the source's name added below, an exact match shows both that no
    // temporary file stayed behind and that no slice was removed.
    std::set<std::string> before = Listing(set.Folder());
    std::vector<std::string> argv = shell.argv;
    argv.push_back(set.Script());

    ScriptResult r = RunScript(argv, dir.path());

    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(Exists(set.Output()));
    EXPECT_EQ(ReadFile(set.Output()), set.Data());
    before.insert(c.text + ".orig");
    EXPECT_EQ(Listing(set.Folder()), before);
    // A command substitution that ran would create pwned in the shell's working directory: the
    // test's folder where the shell starts, or the slices' folder once the script has moved there.
    EXPECT_FALSE(Exists(dir / "pwned"));
    EXPECT_FALSE(Exists(set.At("pwned")));
}

const NameCase kNames[] = {
    {"SingleQuote", "it's 'quoted'", 3},
    {"DoubleQuote", "say \"hi\"", 3},
    {"Dollar", "$HOME and ${PATH}", 3},
    {"CommandSubstitution", "$(touch pwned) `touch pwned`", 3},
    {"Backslash", "back\\slash\\n", 3},
    {"Spaces", "  two  spaces ", 3},
    {"LeadingDash", "-n -e --help", 3},
    {"Newline", "line\nbreak", 3},
    {"CarriageReturn", "carriage\rreturn", 3},
    {"Glob", "*?[ab]", 3},
    {"Utf8", "Grüße-日本語", 3},
};

// Every kind of name above in one, at each end of the name what only an end can hold, so
// that every shell reads all of them; the table's rows, one kind each, run in one shell.
const NameCase kEveryKind[] = {
    {"EveryKindLeadingDash",
     "-n it's 'quoted' say \"hi\" $HOME ${PATH} $(touch pwned) `touch pwned` back\\slash\\n "
     "line\nbreak carriage\rreturn *?[ab] Grüße-日本語",
     3},
    {"EveryKindSpacesAtTheEnds", "  two  spaces \\n\n\r ", 3},
};

// Glob order would put part.1000 between part.100 and part.101. Only the shells a Debian
// system starts as sh run this one.
const NameCase kThousandSlices[] = {{"ThousandSlices", "part", 1000}};

INSTANTIATE_TEST_SUITE_P(Table, JoinScriptNames,
                         ::testing::Combine(::testing::Values(kShells[0]),
                                            ::testing::ValuesIn(kNames)),
                         test::ShellAndCaseLabel<NameCase>);

INSTANTIATE_TEST_SUITE_P(EveryShell, JoinScriptNames,
                         ::testing::Combine(::testing::ValuesIn(kShells),
                                            ::testing::ValuesIn(kEveryKind)),
                         test::ShellAndCaseLabel<NameCase>);

// The shells are picked by position (dash, busybox sh and bash --posix), so a change to the order
// of kShells changes which ones run here.
INSTANTIATE_TEST_SUITE_P(Many, JoinScriptNames,
                         ::testing::Combine(::testing::Values(kShells[0], kShells[1], kShells[2]),
                                            ::testing::ValuesIn(kThousandSlices)),
                         test::ShellAndCaseLabel<NameCase>);

class JoinScriptRules : public ::testing::TestWithParam<Shell> {
  protected:
    void SetUp() override { PARVEX_SKIP_UNLESS_INSTALLED(GetParam()); }
    TempDir dir;
    // The shell starts in the parent of the slices' folder, so the script has to find its slices
    // from its own path and not from the working directory.
    ScriptResult Run(const ScriptSet& set, const std::string& path = "/usr/bin:/bin") {
        std::vector<std::string> argv = GetParam().argv;
        argv.push_back(set.Script());
        return RunScript(argv, dir.path(), path);
    }
    // A folder with a fake command in front of the real ones.
    std::string FakeCommand(const std::string& name, const std::string& body) {
        std::filesystem::create_directories(dir / "fake");
        WriteFile(dir / ("fake/" + name), "#!/bin/sh\n" + body);
        ::chmod((dir / ("fake/" + name)).c_str(), 0755);
        // This is a whole PATH value and not one file name: the fake folder is its first entry,
        // and /usr/bin and /bin follow for every other command.
        return dir / "fake:/usr/bin:/bin";
    }
};

TEST_P(JoinScriptRules, ExistingOutputIsRefusedAndLeftAsItWas) {
    ScriptSet set(dir, "set", "p", "it's.bin", 3);
    WriteFile(set.Output(), "mine");
    ScriptResult r = Run(set);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.err, kExists);
    EXPECT_EQ(ReadFile(set.Output()), "mine");
}

// A check that follows the link finds nothing, so the link itself has to be noticed. Writing
// through it would create the file nowhere, which the last line rules out.
TEST_P(JoinScriptRules, ADanglingLinkCountsAsExisting) {
    ScriptSet set(dir, "set", "p", "out.bin", 3);
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), set.Output().c_str()), 0);
    ScriptResult r = Run(set);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.err, kExists);
    EXPECT_FALSE(Exists(dir / "nowhere"));
}

TEST_P(JoinScriptRules, TheFirstMissingSliceIsNamed) {
    ScriptSet set(dir, "set", "p", "out.bin", 4);
    std::filesystem::remove(set.At("p.002"));
    std::filesystem::remove(set.At("p.003"));
    ScriptResult r = Run(set);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.err, "Missing slice: p.002\n");
    EXPECT_FALSE(Exists(set.Output()));
}

TEST_P(JoinScriptRules, AFlippedByteInSliceTwoIsNamedAndNothingIsLeft) {
    ScriptSet set(dir, "set", "p", "out.bin", 3);
    std::string bytes = ReadFile(set.At("p.002"));
    // Slice 2 has 700 bytes, so index 100 exists; slice 3 has only 3. Flipping the lowest bit
    // changes the byte for certain and keeps the size, so only the checksum can tell.
    bytes[100] = static_cast<char>(bytes[100] ^ 1);
    WriteFile(set.At("p.002"), bytes);
    std::set<std::string> before = Listing(set.Folder());
    ScriptResult r = Run(set);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.err, "Slice damaged: p.002\n");
    EXPECT_EQ(Listing(set.Folder()), before);
}

TEST_P(JoinScriptRules, AJoinThatComesOutWrongIsNotKept) {
    ScriptSet set(dir, "set", "p", "out.bin", 3);
    std::set<std::string> before = Listing(set.Folder());
    // The fake calls /bin/cat by its full path, because a bare cat would find the fake again. It
    // then adds an x to the output, so the joined data is wrong although the slices on disk are
    // intact.
    std::string path = FakeCommand("cat", "/bin/cat \"$@\"\nprintf x\n");
    ScriptResult r = Run(set, path);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.err, "The joined file does not match its checksum.\n");
    EXPECT_EQ(Listing(set.Folder()), before);
}

TEST_P(JoinScriptRules, WithoutAChecksumFileItJoinsUnchecked) {
    ScriptSet set(dir, "set", "p", "out.bin", 3, false);
    ScriptResult r = Run(set);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(set.Output()), set.Data());
    EXPECT_EQ(r.out, "Joined 3 slices into out.bin\n");
}

TEST_P(JoinScriptRules, WithoutAHashToolItSaysSoAndJoins) {
    ScriptSet set(dir, "set", "p", "out.bin", 3);
    // Only the commands the join needs, none that hashes.
    std::filesystem::create_directories(dir / "tools");
    for (const char* tool : test::kScriptCommands)
        std::filesystem::create_symlink(std::string("/usr/bin/") + tool,
                                        dir / ("tools/" + std::string(tool)));
    // PATH is the tools folder alone, without /usr/bin behind it, so the real hash tools cannot be
    // found.
    ScriptResult r = Run(set, dir / "tools");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "Neither sha256sum nor shasum was found: the slices are not checked.\n");
    EXPECT_EQ(ReadFile(set.Output()), set.Data());
}

// Where shasum is the only hash tool (macOS); zsh took "shasum -a 256" in a variable for one
// command name.
TEST_P(JoinScriptRules, ChecksWithShasumAlone) {
    // The links below lead to /usr/bin, so a shasum installed elsewhere would not serve.
    if (::access("/usr/bin/shasum", X_OK) != 0) GTEST_SKIP() << "shasum is not installed";
    ScriptSet set(dir, "set", "p", "out.bin", 3);
    std::filesystem::create_directories(dir / "tools");
    for (const char* tool : test::kScriptCommands)
        std::filesystem::create_symlink(std::string("/usr/bin/") + tool,
                                        dir / ("tools/" + std::string(tool)));
    // sha256sum is left out on purpose, which leaves shasum as the one hash tool on this PATH.
    for (const char* tool : {"tr", "readlink", "shasum"})
        std::filesystem::create_symlink(std::string("/usr/bin/") + tool,
                                        dir / ("tools/" + std::string(tool)));
    ScriptResult good = Run(set, dir / "tools");
    ASSERT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.err, "");
    EXPECT_EQ(ReadFile(set.Output()), set.Data());

    // The first run's output has to go, or the second run would stop at the existing file before
    // it reported the slice.
    std::filesystem::remove(set.Output());
    std::string bytes = ReadFile(set.At("p.003"));
    bytes[0] = static_cast<char>(bytes[0] ^ 1);
    WriteFile(set.At("p.003"), bytes);
    ScriptResult damaged = Run(set, dir / "tools");
    EXPECT_NE(damaged.exitCode, 0);
    EXPECT_EQ(damaged.err, "Slice damaged: p.003\n");
    EXPECT_FALSE(Exists(set.Output()));
}

// The slices are checked in one run of the hash tool, not one run per slice; the joined
// file in one more.
TEST_P(JoinScriptRules, ChecksEverySliceInOneRunOfTheHashTool) {
    ScriptSet set(dir, "set", "p", "out.bin", 5);
    // Each start of the fake adds one x to the file runs. The exec then hands over to the real
    // tool with the same arguments, so the script sees its output and exit code unchanged.
    std::string path = FakeCommand("sha256sum", "printf x >>'" + dir / "runs" +
                                                    "'\nexec /usr/bin/sha256sum \"$@\"\n");
    ScriptResult r = Run(set, path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(set.Output()), set.Data());
    // One x is for the five slices together and one for the joined file; a run for each slice
    // would give six.
    EXPECT_EQ(ReadFile(dir / "runs"), "xx");
}

INSTANTIATE_TEST_SUITE_P(Shells, JoinScriptRules, ::testing::ValuesIn(kShells), test::ShellLabel);

struct InterruptCase {
    const char* label;
    int signalNumber;
    // False means that the test does not look for the temporary file, not that the file must still
    // be there.
    bool temporaryRemoved; // a trap can run; after SIGKILL nothing can
};

class JoinScriptInterrupted : public ::testing::TestWithParam<std::tuple<Shell, InterruptCase>> {
  protected:
    void SetUp() override { PARVEX_SKIP_UNLESS_INSTALLED(std::get<0>(GetParam())); }
    TempDir dir;
};

// The join is stopped while it writes (a cat that has written part of the data and then
// waits): no file under the source's name is left.
TEST_P(JoinScriptInterrupted, LeavesNoFileUnderTheSourceName) {
    const auto& [shell, c] = GetParam();
    ScriptSet set(dir, "set", "p", "out.bin", 3);
    std::filesystem::create_directories(dir / "fake");
    // The order matters: started appears only after the partial data is written, so a signal sent
    // once it exists arrives in the middle of the join. With exec the sleep takes the place of the
    // fake cat and leaves no extra process.
    WriteFile(dir / "fake/cat",
              "#!/bin/sh\nprintf partial\n: >\"" + dir / "started" + "\"\nexec sleep 60\n");
    ::chmod((dir / "fake/cat").c_str(), 0755);
    std::vector<std::string> argv = shell.argv;
    argv.push_back(set.Script());
    // If the assertion below ends the test early, the destructor kills the whole process group and
    // waits for it.
    test::RunningScript script(argv, dir.path(), dir / "fake:/usr/bin:/bin");
    // Waits at least 10 seconds in all, 10000 steps of 1 ms, well inside the 60 seconds the fake
    // cat sleeps.
    for (int i = 0; i < 10000 && !Exists(dir / "started"); ++i)
        ::usleep(1000);
    ASSERT_TRUE(Exists(dir / "started"));
    // The signal goes to the whole group, so the sleep ends too. A shell runs its trap only after
    // the foreground command has finished, and would otherwise wait for the sleep.
    script.Kill(c.signalNumber);
    ScriptResult r = script.Wait();
    // Holds for a trap that exits with an error and also for a shell ended by the signal, where
    // exitCode is -1.
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(Exists(set.Output()));
    std::set<std::string> names = Listing(set.Folder());
    bool temporaryLeft = std::any_of(names.begin(), names.end(),
                                     [](const std::string& n) { return n.starts_with(".join-"); });
    if (c.temporaryRemoved) {
        EXPECT_FALSE(temporaryLeft);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, JoinScriptInterrupted,
    ::testing::Combine(::testing::ValuesIn(kShells),
                       ::testing::Values(InterruptCase{"Term", SIGTERM, true},
                                         InterruptCase{"Interrupt", SIGINT, true},
                                         InterruptCase{"Kill", SIGKILL, false})),
    test::ShellAndCaseLabel<InterruptCase>);

struct QuoteCase {
    const char* label;
    std::string text;
    std::string quoted;
};

class QuoteForShTable : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteForShTable, SingleQuotesWithEachQuoteWrittenOut) {
    EXPECT_EQ(QuoteForSh(GetParam().text), GetParam().quoted);
}

// Each quote in the text closes the quoted part, adds an escaped quote and opens a new part. Two
// quotes therefore give ten characters: the outer pair and four for each quote. The empty text
// still gives a pair of quotes, so the shell sees an empty word and not a missing one.
INSTANTIATE_TEST_SUITE_P(Table, QuoteForShTable,
                         ::testing::Values(QuoteCase{"Plain", "a.bin", "'a.bin'"},
                                           QuoteCase{"Quote", "it's.bin", "'it'\\''s.bin'"},
                                           QuoteCase{"OnlyQuotes", "''", "''\\'''\\'''"},
                                           QuoteCase{"Empty", "", "''"},
                                           QuoteCase{"Others", "$`\"\\\n", "'$`\"\\\n'"}),
                         [](const auto& info) { return std::string(info.param.label); });

// Other readers (a join in another program) take the output's name from this one line.
TEST(JoinScriptText, HasOneTargetLineNamingTheOutput) {
    std::string text = JoinScriptText("it's.bin", {"p.001", "p.002"}, "p.sha256");
    // Both searches give the same position only if the first target line is the expected one. They
    // would also agree if neither found anything, which the next check excludes. The leading line
    // break ties the match to the start of a line.
    EXPECT_EQ(text.find("\ntarget='it'\\''s.bin'\n"), text.find("\ntarget="));
    EXPECT_NE(text.find("\ntarget="), std::string::npos);
    // Searching from one past the first match shows that there is no second target line.
    EXPECT_EQ(text.find("\ntarget=", text.find("\ntarget=") + 1), std::string::npos);
    EXPECT_TRUE(text.starts_with("#!/bin/sh\n"));
    EXPECT_NE(text.find("\ncount=2\n"), std::string::npos);
}

} // namespace
} // namespace parvex
