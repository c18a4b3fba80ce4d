// Warnings and errors on a terminal: a name, whatever bytes it holds, stays on its line.
#include "TerminalOutput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace parvex::cli {
namespace {

struct NoticeCase {
    const char* label;
    std::string text;
    std::string shown;
};

void PrintTo(const NoticeCase& c, std::ostream* os) {
    *os << c.label;
}

class TerminalNotice : public ::testing::TestWithParam<NoticeCase> {};

// What the terminal receives, its own output processing switched off.
std::string Shown(const std::string& text, const std::vector<std::string>& names = {}) {
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "(no terminal)";
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    {
        TerminalOutput terminal(slave, slave, false);
        terminal.KnowNames(names);
        terminal.Notice(text);
    }
    std::string got;
    char buffer[256];
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    ::close(master);
    ::close(slave);
    return got;
}

TEST_P(TerminalNotice, NamesStayOnTheirLine) {
    EXPECT_EQ(Shown(GetParam().text), GetParam().shown + "\n");
}

// A system error's detail names the path without quotes: the names the job was given are
// known, and their parts stay on their line there too.
TEST(TerminalNoticeNames, UnquotedPathsOfTheJobStayOnTheirLine) {
    const std::string text =
        "Unable to create slice file.\n/tmp/a\nb/part\r.001: Permission denied";
    EXPECT_EQ(Shown(text, {"/tmp/a\nb/part\r", "source.bin"}),
              "Unable to create slice file.\n/tmp/a\\nb/part\\r.001: Permission denied\n");
    // Without them the detail's name breaks the line, as before.
    EXPECT_NE(Shown(text).find("\nb/part"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalNotice,
    ::testing::Values(
        NoticeCase{"LineFeedInName", "The slice \"a\nb.002\" is missing.",
                   "The slice \"a\\nb.002\" is missing."},
        NoticeCase{"CarriageReturnInName", "Error writing \"x\ry\":\nNo space left on device",
                   "Error writing \"x\\ry\":\nNo space left on device"},
        NoticeCase{"QuoteAndLineFeedInName", "The file \"a\"\nforged\" is not a regular file.",
                   "The file \"a\"\\nforged\" is not a regular file."},
        NoticeCase{"OwnLineBreaksStay", "Warning: one\r\ntwo \"n\" three\nfour",
                   "Warning: one\ntwo \"n\" three\nfour"},
        NoticeCase{"ControlsEscapedEverywhere", "a\033[2J \"b\033c\"", "a\\033[2J \"b\\033c\""}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace parvex::cli
