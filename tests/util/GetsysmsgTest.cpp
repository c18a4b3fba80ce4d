/*
 * Checks the helpers that talk to the system: the lookup of the user's folders, the text of system
 * errors and the handing of a target to the desktop's opener. The folder tests point HOME and
 * XDG_CONFIG_HOME into a temporary folder and write a user-dirs.dirs file there, while the opener
 * tests put a script named xdg-open on PATH or leave it out. These variables belong to the whole
 * process, so a test that changes them first holds an EnvGuard. Message boxes land in a FakeHost,
 * where the tests read them back.
 */
#include "Getsysmsg.h"

#include "DialogFolder.h"
#include "FakeHost.h"
#include "SettingsStore.h"
#include "ShellOpen.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace parvex {
namespace {

namespace fs = std::filesystem;
using test::FakeHost;
using test::TempDir;

// Puts the variables back as they were, whatever the test set.
class EnvGuard {
  public:
    // Records the values at the moment it is built, so it has to exist before the first setenv of
    // the test.
    explicit EnvGuard(std::vector<std::string> names) {
        for (auto& name : names) {
            const char* value = std::getenv(name.c_str());
            // The text is copied because a later setenv may invalidate the pointer from getenv. An
            // unset variable is kept as nullopt, apart from one set to an empty text.
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
    }
    // A variable that was unset is removed again instead of being left behind as an empty one.
    ~EnvGuard() {
        for (auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    // A copy would put the variables back a second time, at a moment of its own.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The search goes on behind the inserted text, so a token inside the replacement is not replaced
// again. The token must not be empty, since an empty one is found at every position.
std::string Replace(std::string text, const std::string& token, const std::string& by) {
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + by.size()))
        text.replace(at, token.size(), by);
    return text;
}

// Waits for something another process does; the limit only keeps a broken build from hanging.
template <typename Condition> bool Eventually(Condition done) {
    // The steady clock is not moved when somebody sets the system time during the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is asked before the clock, so one that already holds returns at once without
    // sleeping.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// ---- shell folders -------------------------------------------------------------------------

// "{H}" stands for the home folder.
struct FolderCase {
    std::string label;
    std::optional<std::string> userDirs; // none: no user-dirs file at all
    // Goes to GetShellFolder as it is, null included; "Personal" also has GetPersonalFolder
    // checked.
    const char* name;
    bool inConfigHome; // false: XDG_CONFIG_HOME unset, the file lies in ~/.config
    // An empty text means that no folder is to be reported.
    std::string expected;
};

// GoogleTest finds this by the type of its argument and prints the label in place of the raw bytes
// of the case.
void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.label;
}

// The folder goes in unescaped, so a case with quotes has to bring its own backslashes. A "$HOME"
// stays as text for the lookup to expand.
std::string DocumentsLine(const std::string& folder) {
    return "XDG_DOCUMENTS_DIR=\"" + folder + "\"\n";
}

std::vector<FolderCase> FolderCases() {
    // The comment line, the foreign entry, the indent and the blanks around "=" are there for the
    // lookup to get past.
    const std::string some = "# written by xdg-user-dirs-update\n"
                             "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                             "  XDG_DOCUMENTS_DIR = \"/srv/docs\"\n";
    const std::string desktopOnly = "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";
    // The long paths mark the limit: "/" and 254 letters make 255 bytes and come back whole, while
    // one letter more makes 256 and gives an empty text, not a shortened path.
    return {
        {"DocumentsUnderHome", DocumentsLine("$HOME/Documents"), "Personal", true, "{H}/Documents"},
        {"AbsoluteAmongOthers", some, "Personal", true, "/srv/docs"},
        {"OtherShellFolder", some, "Desktop", true, "{H}/Desktop"},
        {"DefaultConfigFolder", DocumentsLine("$HOME/Documents"), "Personal", false,
         "{H}/Documents"},
        {"EscapedQuotes", DocumentsLine(R"(/srv/my \"docs\")"), "Personal", true,
         "/srv/my \"docs\""},
        {"LastAssignmentWins", some + DocumentsLine("/srv/later"), "Personal", true, "/srv/later"},
        {"RelativeValueIgnored", DocumentsLine("Documents"), "Personal", true, ""},
        {"MissingValue", desktopOnly, "Personal", true, ""},
        {"MissingFile", std::nullopt, "Personal", true, ""},
        {"UnknownName", some, "Nonsense", true, ""},
        {"NoName", some, nullptr, true, ""},
        {"Path200Whole", DocumentsLine("/" + std::string(199, 'd')), "Personal", true,
         "/" + std::string(199, 'd')},
        {"Path255Whole", DocumentsLine("/" + std::string(254, 'd')), "Personal", true,
         "/" + std::string(254, 'd')},
        {"Path256Empty", DocumentsLine("/" + std::string(255, 'd')), "Personal", true, ""},
        {"Path300Empty", DocumentsLine("/" + std::string(299, 'd')), "Personal", true, ""},
    };
}

class ShellFolderTest : public ::testing::TestWithParam<FolderCase> {
  protected:
    // Built with the fixture, before the test body changes the environment.
    EnvGuard env{{"HOME", "XDG_CONFIG_HOME"}};
    TempDir dir;
};

TEST_P(ShellFolderTest, ReadsTheUserDirsFile) {
    const FolderCase& c = GetParam();
    // The test creates none of the document folders it expects, so the answer has to come from the
    // file's text alone.
    std::string home = dir / "home";
    std::string config = c.inConfigHome ? dir / "config" : home + "/.config";
    fs::create_directories(config);
    ::setenv("HOME", home.c_str(), 1);
    if (c.inConfigHome)
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    // Without a text the config folder stays empty, which is the MissingFile case.
    if (c.userDirs) test::WriteFile(config + "/user-dirs.dirs", *c.userDirs);

    // The home folder's path is known only at run time, so the table's placeholder is filled in
    // here.
    std::string expected = Replace(c.expected, "{H}", home);
    EXPECT_EQ(GetShellFolder(c.name), expected);
    if (c.name && std::string(c.name) == "Personal") {
        EXPECT_EQ(GetPersonalFolder(), expected);
    }
}

// The label becomes the end of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ShellFolderTest, ::testing::ValuesIn(FolderCases()),
                         [](const auto& info) { return info.param.label; });

// A dialog with no remembered folder opens in the documents folder, else in the home folder.
TEST(DialogFolderTest, DocumentsElseHome) {
    EnvGuard env{{"HOME", "XDG_CONFIG_HOME"}};
    TempDir dir;
    ::setenv("HOME", (dir / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    // No user-dirs.dirs exists yet, so the home folder is the answer although the test has not
    // created it.
    EXPECT_EQ(DefaultDialogFolder(), dir / "home");
    test::WriteFile(dir / "user-dirs.dirs", DocumentsLine("$HOME/Papers"));
    // The file appeared between the two calls, so the second one has to read it afresh.
    EXPECT_EQ(DefaultDialogFolder(), dir / "home/Papers");
}

// Without HOME the settings and the documents folder go by the same home: the one of the
// user's password entry.
TEST(HomeFolderTest, UnsetHomeIsThePasswordEntrysHomeForBoth) {
    EnvGuard env{{"HOME", "XDG_CONFIG_HOME"}};
    TempDir dir;
    // The entry lies in storage that a later call may overwrite, which is why its folder is copied
    // into a string below.
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const std::string home = entry->pw_dir;
    ::unsetenv("HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(HomeFolder(), home);
    EXPECT_EQ(SettingsStore::DefaultRoot(), home + "/.config");
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    // The "$HOME" in this line has to expand to the password entry's home, since the variable
    // itself is unset.
    test::WriteFile(dir / "user-dirs.dirs", DocumentsLine("$HOME/Documents"));
    EXPECT_EQ(GetPersonalFolder(), home + "/Documents");
    ::setenv("HOME", "", 1);
    // An empty HOME counts the same as an unset one.
    EXPECT_EQ(GetPersonalFolder(), home + "/Documents");
}

// ---- system messages -----------------------------------------------------------------------

struct MessageCase {
    std::string label;
    int code;         // 0: the error left behind by a failed open of a missing file
    std::size_t size; // bytes offered
    // The wording depends on the system, so the expected text is asked for when the test runs
    // instead of being written in the table.
    std::string (*expected)();
};

void PrintTo(const MessageCase& c, std::ostream* out) {
    *out << c.label;
}

std::vector<MessageCase> MessageCases() {
    // The size includes the closing zero: 5 bytes offered hold 4 characters of the text, and 1
    // byte holds the zero alone.
    return {
        {"KnownCode", EACCES, 64, [] { return SysErrorMessage(EACCES); }},
        {"LastError", 0, 64, [] { return SysErrorMessage(ENOENT); }},
        {"CutToSize", ENOENT, 5, [] { return SysErrorMessage(ENOENT).substr(0, 4); }},
        {"OnlyTheZero", ENOENT, 1, [] { return std::string(); }},
        {"UnknownCode", 99999, 64, [] { return std::string(); }},
    };
}

class SystemMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(SystemMessageTest, WritesTheTextWithinTheBuffer) {
    const MessageCase& c = GetParam();
    // Larger than the biggest size in the table, 64, so at least 16 bytes remain behind the
    // offered part to show an overrun.
    char buffer[80];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    if (c.code == 0) {
        // Leaves ENOENT in errno. Nothing that could change errno may come between this and the
        // call below.
        ASSERT_EQ(::open("/nonexistent-parvex/none", O_RDONLY), -1);
    }
    char* result = GetSystemMessage(c.code, buffer, c.size);
    EXPECT_EQ(result, buffer);
    EXPECT_EQ(std::string(buffer), c.expected());
    // Bytes past the offered size must still hold the filler: for CutToSize these are 5 to 79.
    for (std::size_t i = c.size; i < sizeof buffer; ++i)
        ASSERT_EQ(buffer[i], '#') << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemMessageTest, ::testing::ValuesIn(MessageCases()),
                         [](const auto& info) { return info.param.label; });

TEST(SystemMessage, ZeroSizeLeavesTheBufferAlone) {
    char buffer[4] = {'#', '#', '#', '#'};
    // With no room even for the closing zero, nothing is written; the check below therefore gives
    // the length itself.
    EXPECT_EQ(GetSystemMessage(ENOENT, buffer, 0), buffer);
    EXPECT_EQ(std::string(buffer, 4), "####");
    EXPECT_EQ(GetSystemMessage(ENOENT, nullptr, 16), nullptr);
}

// ---- shell open ----------------------------------------------------------------------------

// Stands in for the desktop's opener: records how many arguments it got and each one, then
// moves the record into place so the test never reads half of it.
const char* const kFakeOpener = "#!/bin/sh\n"
                                "out=\"${0%/*}/../args\"\n"
                                "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' "
                                "\"$a\"; done; } > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";

// The caller picks the permissions, because a file without the execute bit is one of the failures
// to be tested.
void WriteOpener(const std::string& folder, fs::perms perms) {
    fs::create_directories(folder);
    test::WriteFile(folder + "/xdg-open", kFakeOpener);
    fs::permissions(folder + "/xdg-open", perms);
}

// Our children, zombies included, from the process table.
int ChildCount() {
    int count = 0;
    // With the error code, a /proc that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        // Entries that are no process, and processes that ended meanwhile, have no readable line
        // here.
        if (!std::getline(stat, text)) continue;
        // The command name stands in parentheses and may itself hold blanks or ")", so the fields
        // are read after the last one: "42 (a) b) S 7" gives state S and parent 7.
        auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        std::istringstream(text.substr(close + 1)) >> state >> parent;
        if (parent == ::getpid()) ++count;
    }
    return count;
}

struct OpenCase {
    std::string label;
    const char* target; // "{T}" stands for the temporary folder
};

void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.label;
}

class ShellOpenTest : public ::testing::TestWithParam<OpenCase> {
  protected:
    EnvGuard env{{"PATH"}};
    TempDir dir;
    FakeHost host;
};

TEST_P(ShellOpenTest, HandsTheTargetOverAsOneArgument) {
    // The script writes to the folder above its own, so from "bin" its record arrives as "args" in
    // the temporary folder.
    WriteOpener(dir / "bin", fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // The fake comes first so that it is found before a real opener. The old folders stay because
    // the script itself needs mv.
    std::string path = dir / "bin" + ":" + (oldPath ? oldPath : "/usr/bin:/bin");
    ::setenv("PATH", path.c_str(), 1);
    std::string target = GetParam().target ? Replace(GetParam().target, "{T}", dir.path()) : "";

    ShellOpen(GetParam().target ? target.c_str() : nullptr, host);

    // The opener runs as a process of its own and may still be working when ShellOpen returns.
    ASSERT_TRUE(Eventually([&] { return test::Exists(dir / "args"); }));
    // The leading 1 is the number of arguments, so blanks and quotes did not split the target. A
    // null target arrives as one empty argument, "1\n[]\n".
    EXPECT_EQ(test::ReadFile(dir / "args"), "1\n[" + target + "]\n");
    EXPECT_TRUE(host.boxes.empty());
    // This file would appear if a shell had run the touch commands in the target.
    EXPECT_FALSE(test::Exists(dir / "pwned"));
    // An ended child stays in the process table until its parent waits for it, so the count
    // reaches 0 only after that.
    EXPECT_TRUE(Eventually([] { return ChildCount() == 0; })) << "the opener was never reaped";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellOpenTest,
    ::testing::Values(OpenCase{"BlanksQuotesSemicolon",
                               "my file \"quoted\" 'single'; touch {T}/pwned $(touch {T}/pwned)"},
                      OpenCase{"WebAddress", "https://example.org/a?b=c&d=e"},
                      OpenCase{"NoTarget", nullptr}),
    [](const auto& info) { return info.param.label; });

struct FailCase {
    std::string label;
    bool opener; // an xdg-open file lies in the only PATH folder
    // The errno value whose text the box must show.
    int error;
};

void PrintTo(const FailCase& c, std::ostream* out) {
    *out << c.label;
}

class ShellOpenFailureTest : public ::testing::TestWithParam<FailCase> {
  protected:
    EnvGuard env{{"PATH"}};
    TempDir dir;
    FakeHost host;
};

TEST_P(ShellOpenFailureTest, ShowsTheSystemErrorBox) {
    const FailCase& c = GetParam();
    // The folder exists in both cases, so OpenerMissing fails for want of the file and not of the
    // folder.
    fs::create_directories(dir / "bin");
    if (c.opener) WriteOpener(dir / "bin", fs::perms::owner_read | fs::perms::owner_write);
    ::setenv("PATH", (dir / "bin").c_str(), 1);

    ShellOpen("https://example.org", host);

    // There is no waiting here: a failed start must be reported before ShellOpen returns.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "System Error");
    EXPECT_EQ(host.boxes[0].text, SysErrorMessage(c.error));
    // Without this, two empty texts would pass the comparison above.
    EXPECT_FALSE(host.boxes[0].text.empty());
    EXPECT_EQ(host.boxes[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::Error);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellOpenFailureTest,
                         ::testing::Values(FailCase{"OpenerMissing", false, ENOENT},
                                           FailCase{"OpenerNotExecutable", true, EACCES}),
                         [](const auto& info) { return info.param.label; });

} // namespace
} // namespace parvex
