#include "ShScriptSet.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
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

// Each line of text changed by edit (which gets the line without its LF).
std::string EachLine(const std::string& text, const std::function<std::string(std::string)>& edit) {
    std::string out;
    // The text must end in LF, so that end is a real position on the last line too and start moves
    // past it. The LF is dropped, so edit supplies the line end itself and may return several
    // lines for one.
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        out += edit(text.substr(start, end - start));
    }
    return out;
}

// "DIGEST  NAME" as the writer has it, split.
std::string Digest(const std::string& line) {
    // A SHA-256 digest is 32 bytes, written as 64 hex digits.
    return line.substr(0, 64);
}
std::string Name(const std::string& line) {
    // 64 digits and two spaces come before the name. This fits only lines as the writer made them;
    // substr throws on one shorter than 66 characters.
    return line.substr(66);
}

struct SumsCase {
    const char* label;
    std::function<std::string(std::string)> edit;
};

void PrintTo(const SumsCase& c, std::ostream* os) {
    *os << c.label;
}

// The edits return complete lines with their ends. CommentsAndEmptyLines turns one line into
// three: a comment, a line holding just CR, and the checksum line itself.
const SumsCase kSumsCases[] = {
    {"CrLf", [](std::string l) { return l + "\r\n"; }},
    {"UpperCase",
     [](std::string l) {
         // Only the digest is changed, as upper case in the name would point to another file. The
         // cast is needed because toupper is undefined for negative char values.
         for (std::size_t i = 0; i < 64; ++i)
             l[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(l[i])));
         return l + "\n";
     }},
    {"Star", [](std::string l) { return Digest(l) + " *" + Name(l) + "\n"; }},
    {"OneSpace", [](std::string l) { return Digest(l) + " " + Name(l) + "\n"; }},
    {"Tag", [](std::string l) { return "SHA256 (" + Name(l) + ") = " + Digest(l) + "\n"; }},
    {"TagTight", [](std::string l) { return "SHA256(" + Name(l) + ")=" + Digest(l) + "\r\n"; }},
    {"CommentsAndEmptyLines", [](std::string l) { return "# " + Name(l) + "\n\r\n" + l + "\n"; }},
    {"BlanksBefore", [](std::string l) { return " \t" + l + "\n"; }},
    {"WindowsEditor",
     [](std::string l) {
         for (std::size_t i = 0; i < 64; ++i)
             l[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(l[i])));
         return Digest(l) + " *" + Name(l) + "\r\n";
     }},
};

std::string UpperCase(std::string digest) {
    for (char& c : digest)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return digest;
}

// The forms above that one file may mix (lines of one blank or of a mark, not both), one
// line each, so that every shell reads all of them; the table's rows run in one shell.
const SumsCase kEveryForm[] = {
    {"EveryForm",
     [](std::string l) {
         const std::string name = Name(l);
         if (name == "p.001")
             return "# " + name + "\n\r\n \tSHA256 (" + name + ") = " + UpperCase(Digest(l)) +
                    "\r\n";
         if (name == "p.002") return "SHA256(" + name + ")=" + Digest(l) + "\n";
         if (name == "p.003") return UpperCase(Digest(l)) + " *" + name + "\r\n";
         return Digest(l) + " *" + name + "\n";
     }},
    {"OneSpaceAndTag",
     [](std::string l) {
         const std::string name = Name(l);
         if (name == "p.002") return "SHA256 (" + name + ") = " + Digest(l) + "\n";
         return Digest(l) + " " + name + "\n";
     }},
};

class JoinScriptChecksums : public ::testing::TestWithParam<std::tuple<Shell, SumsCase>> {
  protected:
    // The skip returns from SetUp, and GoogleTest then leaves out the test body.
    void SetUp() override { PARVEX_SKIP_UNLESS_INSTALLED(std::get<0>(GetParam())); }
    ScriptResult Run(const ScriptSet& set) {
        std::vector<std::string> argv = std::get<0>(GetParam()).argv;
        argv.push_back(set.Script());
        return RunScript(argv, dir.path());
    }
    TempDir dir;
};

// The script reads the checksum file as sha256sum -c does: the edited file passes
// sha256sum -c after the join, and a damaged slice is still found through it.
TEST_P(JoinScriptChecksums, ReadsTheFileAsSha256sumDoes) {
    // Slices 1 and 2 have 700 bytes and slice 3 has 3, so the joined file has 1403.
    ScriptSet set(dir, "set", "p", "out.bin", 3);
    WriteFile(set.Sums(), EachLine(ReadFile(set.Sums()), std::get<1>(GetParam()).edit));

    ScriptResult r = Run(set);

    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(set.Output()), set.Data());
    // Runs in the set's folder because the file lists bare names. With --strict a badly formed
    // line fails the check instead of only giving a warning.
    ScriptResult checked =
        RunScript({"sha256sum", "--strict", "--quiet", "-c", "p.sha256"}, set.Folder());
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;

    // The script refuses to run over an existing output, which would hide the result of the damage
    // check.
    std::filesystem::remove(set.Output());
    std::string bytes = ReadFile(set.At("p.002"));
    // Flipping the lowest bit changes the byte whatever it was and keeps the length, so only the
    // digest can show the damage.
    bytes[7] = static_cast<char>(bytes[7] ^ 1);
    WriteFile(set.At("p.002"), bytes);
    ScriptResult damaged = Run(set);
    EXPECT_NE(damaged.exitCode, 0);
    EXPECT_EQ(damaged.err, "Slice damaged: p.002\n");
    EXPECT_FALSE(Exists(set.Output()));
}

INSTANTIATE_TEST_SUITE_P(Table, JoinScriptChecksums,
                         ::testing::Combine(::testing::Values(kShells[0]),
                                            ::testing::ValuesIn(kSumsCases)),
                         test::ShellAndCaseLabel<SumsCase>);

INSTANTIATE_TEST_SUITE_P(EveryShell, JoinScriptChecksums,
                         ::testing::Combine(::testing::ValuesIn(kShells),
                                            ::testing::ValuesIn(kEveryForm)),
                         test::ShellAndCaseLabel<SumsCase>);

class JoinScriptShells : public ::testing::TestWithParam<Shell> {
  protected:
    void SetUp() override { PARVEX_SKIP_UNLESS_INSTALLED(GetParam()); }
    // script may be relative to cwd, which the link tests need. path is the PATH the script sees,
    // not the one that finds the shell.
    ScriptResult Run(const std::string& script, const std::string& cwd,
                     const std::string& path = "/usr/bin:/bin") {
        std::vector<std::string> argv = GetParam().argv;
        argv.push_back(script);
        return RunScript(argv, cwd, path);
    }
    TempDir dir;
};

// A line sha256sum -c would not read either is named, and nothing is joined.
TEST_P(JoinScriptShells, NamesALineThatIsNotAChecksumLine) {
    ScriptSet set(dir, "set", "p", "out.bin", 3);
    std::string sums = ReadFile(set.Sums());
    // The offset at which the second checksum line starts.
    const std::size_t second = sums.find('\n') + 1;
    WriteFile(set.Sums(), "# p\n\n" + sums.substr(0, second) + "junk\n" + sums.substr(second));
    std::set<std::string> before = Listing(set.Folder());
    ScriptResult r = Run(set.Script(), dir.path());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.err, "p.sha256 is damaged: line 4 is not a checksum line.\n");
    EXPECT_EQ(Listing(set.Folder()), before);
}

// Started through a symbolic link in another folder, the script works beside the file the
// link leads to, through a chain of links and relative ones too.
TEST_P(JoinScriptShells, FollowsSymbolicLinksToItsOwnFolder) {
    ScriptSet set(dir, "set", "p", "out.bin", 3);
    std::filesystem::create_directory(dir / "other");
    // A relative link target is resolved from the link's folder, not from the working folder:
    // chain.sh leads to relative.sh, and that to ../set/p.sh.
    std::filesystem::create_symlink(set.Script(), dir / "other/absolute.sh");
    std::filesystem::create_symlink("../set/p.sh", dir / "other/relative.sh");
    std::filesystem::create_symlink("relative.sh", dir / "other/chain.sh");
    // The script is named by a full path, by a bare name without a slash and by a relative path
    // with a folder.
    const std::pair<std::string, std::string> runs[] = {
        {dir / "other/absolute.sh", dir.path()},
        {"relative.sh", dir / "other"},
        {"other/chain.sh", dir.path()},
    };
    for (const auto& [script, cwd] : runs) {
        SCOPED_TRACE(script);
        ScriptResult r = Run(script, cwd);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(ReadFile(set.Output()), set.Data());
        // Clears the way for the next run, which would otherwise stop at the existing output.
        std::filesystem::remove(set.Output());
    }
    // Joining beside the link instead of its target would leave extra files here.
    EXPECT_EQ(Listing(dir / "other"),
              (std::set<std::string>{"absolute.sh", "relative.sh", "chain.sh"}));
}

// Where readlink is missing the script says what to do instead of naming a missing slice.
TEST_P(JoinScriptShells, WithoutReadlinkALinkIsRefusedClearly) {
    ScriptSet set(dir, "set", "p", "out.bin", 3);
    std::filesystem::create_symlink(set.Script(), dir / "link.sh");
    std::filesystem::create_directories(dir / "tools");
    for (const char* tool : test::kScriptCommands)
        std::filesystem::create_symlink(std::string("/usr/bin/") + tool,
                                        dir / ("tools/" + std::string(tool)));
    // A hash tool is there, so its absence cannot be what stops the script.
    std::filesystem::create_symlink("/usr/bin/sha256sum", dir / "tools/sha256sum");
    ScriptResult r = Run(dir / "link.sh", dir.path(), dir / "tools");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.err, dir / "link.sh" +
                         " is a symbolic link and readlink is missing: run the script in the "
                         "folder of its slices.\n");
    EXPECT_FALSE(Exists(set.Output()));
}

// What stands at the temporary file's foreseeable names, put there before the script starts
// (the started shell keeps the planting shell's process number), is left as it was: a link
// to a device, a FIFO, links leading out of the folder and a file.
TEST_P(JoinScriptShells, LeavesWhatStandsAtTheTemporaryNamesAlone) {
    ScriptSet set(dir, "set", "p", "out.bin", 3, false);
    WriteFile(dir / "victim", "private");
    // $$ is the shell's process number and exec keeps it, so the tested shell has the same number
    // as the planted names. Names 0 to 4 are a device link, a FIFO, a dangling link, a link to
    // victim and a plain file.
    const std::string plant = "ln -s /dev/null .join-$$-0.tmp && mkfifo .join-$$-1.tmp && "
                              "ln -s '" +
                              dir / "none" + "' .join-$$-2.tmp && ln -s '" + dir / "victim" +
                              "' .join-$$-3.tmp && echo planted >.join-$$-4.tmp"
                              " && exec \"$@\"";
    // The last sh becomes $0 of the planting shell; what is added after it becomes "$@", the
    // command to exec.
    std::vector<std::string> argv{"sh", "-c", plant, "sh"};
    for (const std::string& a : GetParam().argv)
        argv.push_back(a);
    argv.push_back("./p.sh");

    ScriptResult r = RunScript(argv, set.Folder());

    ASSERT_EQ(r.exitCode, 0) << r.err;
    struct stat st {};
    // lstat does not follow links, so a planted link moved to the output's name would show up as a
    // link.
    ASSERT_EQ(::lstat(set.Output().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(set.Output()), set.Data());
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(Exists(dir / "none"));
    EXPECT_EQ(ReadFile(dir / "victim"), "private");
    int planted = 0;
    for (const std::string& name : Listing(set.Folder())) {
        if (!name.starts_with(".join-")) continue;
        ++planted;
        ASSERT_EQ(::lstat(set.At(name).c_str(), &st), 0);
        if (name.ends_with("-1.tmp")) {
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        } else if (name.ends_with("-4.tmp")) {
            EXPECT_EQ(ReadFile(set.At(name)), "planted\n");
        }
    }
    // Five means that no planted entry was removed and no temporary file of the join was left
    // beside them.
    EXPECT_EQ(planted, 5);
}

INSTANTIATE_TEST_SUITE_P(Shells, JoinScriptShells, ::testing::ValuesIn(kShells), test::ShellLabel);

} // namespace
} // namespace parvex
