/*
 * Checks the building blocks of the command-line tools in-process, without starting a tool: option
 * parsing, text escaping, the progress line, the split between report and notices, and the host
 * that answers questions from the command line. Parsing and text checks compare a returned value,
 * or the message of a caught UsageError. Output checks share TerminalFixture, which hands
 * TerminalOutput two real files as its streams and reads them back by path. Some of these replace
 * sys::Calls().write before anything is written and count calls in globals that they first reset;
 * TearDown then restores the real call.
 */
#include "CliHost.h"
#include "SliceArgs.h"
#include "SliceProgress.h"
#include "SysCalls.h"
#include "TempDir.h"
#include "TerminalOutput.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace parvex::cli {
namespace {

using test::ReadFile;
using test::TempDir;

// One command line and everything the parse must leave behind. Fields that the arguments do not
// touch are expected empty or false, so a case also fails when a value lands in the wrong place.
struct ParseCase {
    const char* label;
    std::vector<std::string> args;
    // The jm constant chosen by whichever of --size, --count and --range was given.
    std::uint8_t mode;
    // Kept as text because the parser hands the values on unchecked: a range of "-5" and "x" must
    // get through it.
    std::string first, last, size, count, source, slice;
    bool yes, quiet;
};

// GoogleTest finds this overload through the argument's namespace and shows the label when a case
// fails, instead of a dump of the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.label;
}

class ParseArgsTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseArgsTest, FillsTheTextsAsTyped) {
    const ParseCase& c = GetParam();
    // A UsageError is not caught here, so a command line that is wrongly refused fails its case
    // through the exception.
    SliceOptions o = ParseSliceArgs(c.args);
    EXPECT_EQ(o.texts.mode, c.mode);
    EXPECT_EQ(o.texts.startOffset, c.first);
    EXPECT_EQ(o.texts.endOffset, c.last);
    EXPECT_EQ(o.texts.maxSize, c.size);
    EXPECT_EQ(o.texts.count, c.count);
    EXPECT_EQ(o.texts.source, c.source);
    EXPECT_EQ(o.texts.sliceName, c.slice);
    EXPECT_EQ(o.answerYes, c.yes);
    EXPECT_EQ(o.quiet, c.quiet);
}

// Size values with a unit are turned into bytes: "4G" is 4 * 1024^3 = 4294967296, while "25MB" is
// 25 * 10^6 = 25000000. The other values stay as typed, even empty ones. --range takes the next
// two arguments whatever they look like, so "-5" is a value there and not an option. After "--"
// the text "--yes" is a slice name, which is why yes stays false in that case. The lambda turns
// labels into test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Forms, ParseArgsTest,
                         ::testing::Values(ParseCase{"Size",
                                                     {"--yes", "--size", "10", "a", "b"},
                                                     jmMaxSize,
                                                     "",
                                                     "",
                                                     "10",
                                                     "",
                                                     "a",
                                                     "b",
                                                     true,
                                                     false},
                                           ParseCase{"CountAfterOperands",
                                                     {"a", "b", "--count", "3", "--quiet"},
                                                     jmCount,
                                                     "",
                                                     "",
                                                     "",
                                                     "3",
                                                     "a",
                                                     "b",
                                                     false,
                                                     true},
                                           ParseCase{"RangeValuesRaw",
                                                     {"--range", "-5", "x", "a", "b"},
                                                     jmSingle,
                                                     "-5",
                                                     "x",
                                                     "",
                                                     "",
                                                     "a",
                                                     "b",
                                                     false,
                                                     false},
                                           ParseCase{"DashNamesAfterDoubleDash",
                                                     {"--size", "1", "--", "-a", "--yes"},
                                                     jmMaxSize,
                                                     "",
                                                     "",
                                                     "1",
                                                     "",
                                                     "-a",
                                                     "--yes",
                                                     false,
                                                     false},
                                           ParseCase{"LoneDashIsAName",
                                                     {"--size", "1", "-", "b"},
                                                     jmMaxSize,
                                                     "",
                                                     "",
                                                     "1",
                                                     "",
                                                     "-",
                                                     "b",
                                                     false,
                                                     false},
                                           ParseCase{"SizeAfterEquals",
                                                     {"--size=4G", "a", "b"},
                                                     jmMaxSize,
                                                     "",
                                                     "",
                                                     "4294967296",
                                                     "",
                                                     "a",
                                                     "b",
                                                     false,
                                                     false},
                                           ParseCase{"SizeWithDecimalUnit",
                                                     {"--size", "25MB", "a", "b"},
                                                     jmMaxSize,
                                                     "",
                                                     "",
                                                     "25000000",
                                                     "",
                                                     "a",
                                                     "b",
                                                     false,
                                                     false},
                                           ParseCase{"EmptyAfterEquals",
                                                     {"--size=", "a", "b"},
                                                     jmMaxSize,
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "a",
                                                     "b",
                                                     false,
                                                     false},
                                           ParseCase{"CountAfterEquals",
                                                     {"--count=3", "a", "b"},
                                                     jmCount,
                                                     "",
                                                     "",
                                                     "",
                                                     "3",
                                                     "a",
                                                     "b",
                                                     false,
                                                     false},
                                           ParseCase{"RangeFirstAfterEquals",
                                                     {"--range=5", "9", "a", "b"},
                                                     jmSingle,
                                                     "5",
                                                     "9",
                                                     "",
                                                     "",
                                                     "a",
                                                     "b",
                                                     false,
                                                     false},
                                           ParseCase{"EqualsInANameAfterDoubleDash",
                                                     {"--count", "2", "--", "--a=b", "c"},
                                                     jmCount,
                                                     "",
                                                     "",
                                                     "",
                                                     "2",
                                                     "--a=b",
                                                     "c",
                                                     false,
                                                     false},
                                           ParseCase{"EmptyTextsPass",
                                                     {"--size", "", "", ""},
                                                     jmMaxSize,
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     false,
                                                     false}),
                         [](const auto& info) { return std::string(info.param.label); });

// The cases of the table run under the name Forms/ParseArgsTest, so this plain suite may share the
// bare name with them. No mode and no operands are given, and the parse must still return without
// a UsageError.
TEST(ParseArgsTest, HelpNeedsNothingElse) {
    EXPECT_TRUE(ParseSliceArgs({"--help"}).help);
}

// Checks help as well, so that a parser which treats both options as one request for information
// would fail.
TEST(ParseArgsTest, VersionNeedsNothingElse) {
    SliceOptions o = ParseSliceArgs({"--version"});
    EXPECT_TRUE(o.version);
    EXPECT_FALSE(o.help);
}

// Turns the outcome of a parse into a text that can be compared. Only UsageError is caught;
// another exception type goes on to GoogleTest and fails the test.
std::string UsageErrorText(const std::vector<std::string>& args) {
    try {
        ParseSliceArgs(args);
    } catch (const UsageError& e) {
        return e.what();
    }
    // A text that no expectation asks for, so a command line accepted by mistake shows up plainly
    // in the failure message.
    return "no usage error";
}

TEST(ParseArgsTest, UsageErrorNamesTheFault) {
    // Searches for a part only, so the rest of the message may change freely. The second mode
    // option is the one blamed: --size came first, so --count is too many.
    EXPECT_NE(
        UsageErrorText({"--size", "1", "--count", "2", "a", "b"}).find("--count is one too many"),
        std::string::npos);
    // A flag refuses a value even when the rest of the line is complete and correct.
    EXPECT_EQ(UsageErrorText({"--yes=1", "--size", "1", "a", "b"}), "option --yes takes no value");
    // The name is cut at the equals sign before it is reported, so "=1" must not appear in the
    // message.
    EXPECT_EQ(UsageErrorText({"--sizes=1", "a", "b"}), "unknown option --sizes");
}

// A tool's own options beside the common ones, each added by one line of its table.
struct DemoOptions : ToolOptions {
    // Set through Flag, which lets the option be repeated without an error.
    bool repair = false;
    // Set through TextOnce. Empty means not given, which is unambiguous because an empty value is
    // refused.
    std::string recovery;
    // Both values of --pair, joined by a comma by the option's own lambda.
    std::string pair;
};

// What a parse gave, in one line: the options set and the operands, or the usage error.
std::string ParsedSummary(const std::vector<std::string>& args) {
    // Must outlive specs: the options write into this object while ParseOptions runs, and the
    // fields are read only afterwards.
    DemoOptions o;
    std::vector<OptionSpec> specs = CommonOptionSpecs(o);
    specs.push_back(Flag("--repair", o.repair));
    specs.push_back(TextOnce("--recovery", o.recovery));
    // The 2 is the number of values the option takes, so the lambda may read v[0] and v[1] without
    // a check. It looks for neither a missing value nor a repeat; the errors that the table
    // expects for --pair have to come from the parser.
    specs.push_back({"--pair", 2, [&o](const auto& v) { o.pair = v[0] + "," + v[1]; }});
    std::string summary;
    try {
        // The whole command line is parsed before the first operand is added. Brackets make an
        // empty operand visible: the arguments "" and --quiet give "[] quiet".
        for (const std::string& operand : ParseOptions(args, specs))
            summary += "[" + operand + "]";
    } catch (const UsageError& e) {
        // The options set before the error are dropped from the result; only the message counts.
        return std::string("usage: ") + e.what();
    }
    // The options are listed in this fixed order, not in the order typed. Each brings its own
    // leading space, so a summary without operands starts with one, as in " recovery=-5".
    if (o.answerYes) summary += " yes";
    if (o.quiet) summary += " quiet";
    if (o.help) summary += " help";
    if (o.version) summary += " version";
    if (o.repair) summary += " repair";
    if (!o.recovery.empty()) summary += " recovery=" + o.recovery;
    if (!o.pair.empty()) summary += " pair=" + o.pair;
    return summary;
}

// A command line for the demo tool with the single line that ParsedSummary must make of it,
// whether a result or an error.
struct OptionCase {
    const char* label;
    std::vector<std::string> args;
    std::string summary;
};

void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.label;
}

class ParseOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ParseOptionsTest, TakesOptionsAnywhereAndKeepsOperandsInOrder) {
    EXPECT_EQ(ParsedSummary(GetParam().args), GetParam().summary);
}

// Only the first equals sign separates name and value, so "--recovery=a=b" gives "a=b". Short
// options have no such form: "-h=1" is looked up whole and is unknown. With "--pair=1" the second
// value comes from the next argument, and a missing one is an error. An empty value is refused
// here although the slicer's "--size=" accepts it. Options that take values may be given once,
// while a repeated flag does no harm.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseOptionsTest,
    ::testing::Values(
        OptionCase{"CommonFlags",
                   {"a", "--yes", "--quiet", "b", "-h", "--version"},
                   "[a][b] yes quiet help version"},
        OptionCase{"FlagAndValue", {"--repair", "--recovery", "10", "x"}, "[x] repair recovery=10"},
        OptionCase{"ValueAfterEquals", {"--recovery=10", "x"}, "[x] recovery=10"},
        OptionCase{"ValueWithEquals", {"--recovery=a=b"}, " recovery=a=b"},
        OptionCase{"ValueMayStartWithADash", {"--recovery", "-5"}, " recovery=-5"},
        OptionCase{"TwoValues", {"--pair", "1", "2", "x"}, "[x] pair=1,2"},
        OptionCase{"FirstOfTwoAfterEquals", {"--pair=1", "2"}, " pair=1,2"},
        OptionCase{"DoubleDashEndsOptions", {"--", "--yes", "-h"}, "[--yes][-h]"},
        OptionCase{"LoneDashIsAnOperand", {"-", "--yes"}, "[-] yes"},
        OptionCase{"EmptyOperand", {"", "--quiet"}, "[] quiet"},
        OptionCase{"UnknownOption", {"--frobnicate"}, "usage: unknown option --frobnicate"},
        OptionCase{"UnknownWithValue", {"--frob=1"}, "usage: unknown option --frob"},
        OptionCase{"UnknownShortOption", {"-x"}, "usage: unknown option -x"},
        OptionCase{"FlagWithValue", {"--repair=1"}, "usage: option --repair takes no value"},
        OptionCase{"ShortFlagTakesNoEquals", {"-h=1"}, "usage: unknown option -h=1"},
        OptionCase{"MissingValue", {"x", "--recovery"}, "usage: option --recovery needs a value"},
        OptionCase{"MissingSecondValue", {"--pair=1"}, "usage: option --pair needs a value"},
        OptionCase{"EmptyValue", {"--recovery="}, "usage: option --recovery needs a value"},
        OptionCase{"ValueTwice",
                   {"--recovery", "1", "--recovery=2"},
                   "usage: option --recovery may be given once"},
        OptionCase{"TwoValuesTwice",
                   {"--pair", "1", "2", "--pair=3", "4"},
                   "usage: option --pair may be given once"},
        OptionCase{"FlagTwice", {"--repair", "x", "--repair"}, "[x] repair"}),
    [](const auto& info) { return std::string(info.param.label); });

// Returns the message of the UsageError, or an empty text when the operands fit the names.
std::string OperandsError(const std::vector<std::string>& operands,
                          const std::vector<std::string>& names) {
    try {
        RequireOperands(operands, names);
    } catch (const UsageError& e) {
        return e.what();
    }
    return "";
}

// When something is missing, all the names are listed, including those already filled: "a" for
// SOURCE and SLICENAME still reports both. The last two names are joined by "and", earlier ones by
// commas. When there is too much, the first surplus operand is named, here "c" as the third for
// two names.
TEST(RequireOperandsTest, NamesWhatIsMissingOrTooMuch) {
    EXPECT_EQ(OperandsError({"a"}, {"FILE"}), "");
    EXPECT_EQ(OperandsError({}, {"FILE"}), "FILE must be given");
    EXPECT_EQ(OperandsError({"a"}, {"SOURCE", "SLICENAME"}), "SOURCE and SLICENAME must be given");
    EXPECT_EQ(OperandsError({}, {"A", "B", "C"}), "A, B and C must be given");
    EXPECT_EQ(OperandsError({"a", "b", "c"}, {"A", "B"}), "unexpected argument c");
}

// The arguments are bytes done, bytes in total and seconds. 5 of 10 MiB in 2 seconds gives 50% and
// 2.5 MiB/s. Zero seconds must give a rate of 0.0 and a total of zero must give 100%, as neither
// can be divided by. Fractions are cut off: one third shows as 33%, and 3725.9 seconds are 1 hour,
// 2 minutes and 5 seconds.
TEST(ProgressTextTest, FormatsShareRateAndTime) {
    EXPECT_EQ(ProgressLineText(0, 100, 0), "  0%      0.0 MiB/s  00:00");
    EXPECT_EQ(ProgressLineText(5 << 20, 10 << 20, 2.0), " 50%      2.5 MiB/s  00:02");
    EXPECT_EQ(ProgressLineText(0, 0, 1.0), "100%      0.0 MiB/s  00:01");
    EXPECT_EQ(ProgressLineText(1, 3, 3725.9), " 33%      0.0 MiB/s  01:02:05");
}

// The hour field appears only from 3600 seconds on. Two digits are a minimum and not a limit:
// 360000 seconds are 100 hours and print as "100:00:00".
TEST(ProgressTextTest, ElapsedTimeHasTwoDigitFields) {
    EXPECT_EQ(FormatElapsed(59), "00:59");
    EXPECT_EQ(FormatElapsed(3599), "59:59");
    EXPECT_EQ(FormatElapsed(3600), "01:00:00");
    EXPECT_EQ(FormatElapsed(360000), "100:00:00");
}

// A text and the form in which it may be shown on a terminal.
struct EscapeCase {
    const char* label;
    std::string text;
    // True for whole messages, whose line feeds are wanted; false for names, where a line feed
    // becomes the two characters "\n".
    bool keepLineFeeds;
    std::string shown;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.label;
}

class EscapeControlsTest : public ::testing::TestWithParam<EscapeCase> {};

// As ls -b shows names: nothing in a name can move the cursor or start a line.
TEST_P(EscapeControlsTest, ShowsControlCharactersAsEscapes) {
    EXPECT_EQ(EscapeControls(GetParam().text, GetParam().keepLineFeeds), GetParam().shown);
}

// Control bytes without a short escape are written as three octal digits: 0x1b becomes \033 and
// 0x7f becomes \177. The C1 control U+009B is two bytes in UTF-8, 0xc2 and 0x9b, and both are
// escaped, as \302\233. Its literal is split in two because "\x9b1" would be read as one longer
// hex escape. A backslash is doubled so that a real one cannot be mistaken for an escape, and
// valid letters beyond ASCII pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, EscapeControlsTest,
    ::testing::Values(EscapeCase{"Plain", "part.001", false, "part.001"},
                      EscapeCase{"EscapeSequence", "a\x1b[31mb", false, "a\\033[31mb"},
                      EscapeCase{"NewLineInAName", "a\nb", false, "a\\nb"},
                      EscapeCase{"NewLinesOfAMessageStay", "Error: x\ny\tz", true,
                                 "Error: x\ny\\tz"},
                      EscapeCase{"CarriageReturnAndBell", "a\rb\a", false, "a\\rb\\a"},
                      EscapeCase{"Delete", "a\x7f", false, "a\\177"},
                      EscapeCase{"Backslash", "a\\b", false, "a\\\\b"},
                      EscapeCase{"C1ControlInUtf8",
                                 "a\xc2\x9b"
                                 "1m",
                                 false, "a\\302\\2331m"},
                      EscapeCase{"NotUtf8", "a\xff", false, "a\\377"},
                      EscapeCase{"LettersBeyondAscii", "vid\xc3\xa9o \xe6\x97\xa5", false,
                                 "vid\xc3\xa9o \xe6\x97\xa5"}),
    [](const auto& info) { return std::string(info.param.label); });

// A pair "\r\n" gives one line feed, not two, while a lone "\r" gives one of its own. Text without
// carriage returns comes back as it was.
TEST(TerminalLinesTest, CarriageReturnsBecomeLineFeeds) {
    EXPECT_EQ(TerminalLines("a\r\nb"), "a\nb");
    EXPECT_EQ(TerminalLines("a\rb\n"), "a\nb\n");
    EXPECT_EQ(TerminalLines("plain"), "plain");
}

// Standard output and error of a TerminalOutput, as files.
class TerminalFixture : public ::testing::Test {
  protected:
    // Runs before each test on a new fixture object, so both files start empty in a folder of
    // their own.
    void SetUp() override {
        outFd = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        errFd = ::open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A fatal failure in SetUp keeps the test body from running with a bad descriptor.
        ASSERT_GE(outFd, 0);
        ASSERT_GE(errFd, 0);
    }
    // Takes back a write hook that a test may have installed. Without this, later tests in the
    // same process would still write through it.
    void TearDown() override {
        sys::ResetCalls();
        ::close(outFd);
        ::close(errFd);
    }
    // Opens the file anew by its path, so the position of outFd does not move and the test can go
    // on writing. Text still held inside TerminalOutput does not show here, which is what the
    // tests of held-back reports rely on.
    std::string Out() const { return ReadFile(dir / "out"); }
    std::string Err() const { return ReadFile(dir / "err"); }

    TempDir dir;
    int outFd = -1;
    int errFd = -1;
};

using TerminalOutputTest = TerminalFixture;

// The expected error text in steps: "ab" is padded with four blanks to cover "abcdef"; the report
// line then needs six blanks to wipe the padded line; "xy" starts afresh and needs only two before
// the note. The wiping goes to standard error alone, so the report in the other file stays free of
// control characters.
TEST_F(TerminalOutputTest, ProgressIsWipedBeforeAnyOtherLine) {
    TerminalOutput terminal(outFd, errFd, true);
    terminal.Progress("abcdef");
    terminal.Progress("ab");
    terminal.ReportLine("report");
    terminal.Progress("xy");
    terminal.Notice("note");
    EXPECT_EQ(Out(), "report\n");
    EXPECT_EQ(Err(), "\rabcdef\rab    \r      \r\rxy\r  \rnote\n");
}

// With the third argument false, neither Progress nor ClearProgress may write a byte, not even a
// carriage return. Reports are not affected.
TEST_F(TerminalOutputTest, NoProgressWhenNotShown) {
    TerminalOutput terminal(outFd, errFd, false);
    terminal.Progress("abc");
    terminal.ClearProgress();
    terminal.ReportLine("x");
    EXPECT_EQ(Out(), "x\n");
    EXPECT_EQ(Err(), "");
}

// Descriptor -1 makes the write fail with EBADF. ReportLine returns normally and the error is kept
// until it is asked for, so a caller has to ask before it reports success.
TEST_F(TerminalOutputTest, RemembersAFailedReportWrite) {
    TerminalOutput terminal(-1, errFd, false);
    terminal.ReportLine("lost");
    EXPECT_EQ(terminal.ReportWriteError(), EBADF);
}

// Calls of write on one descriptor, counted by a hook of the system-call seam.
int gWatchedFd = -1;
int gWrites = 0;

TEST_F(TerminalOutputTest, HeldBackReportGoesOutBeforeEveryNoticeAndAtTheEnd) {
    gWatchedFd = outFd;
    // Left over from another test, this count would spoil the limit checked at the end.
    gWrites = 0;
    // Counts only the calls for the report file and passes every call on to the real write, so the
    // files still receive their contents.
    sys::Calls().write = [](int fd, const void* buffer, size_t count) -> ssize_t {
        if (fd == gWatchedFd) ++gWrites;
        return ::write(fd, buffer, count);
    };
    // The fourth argument asks for the report to be held back.
    TerminalOutput terminal(outFd, errFd, false, true);
    terminal.ReportLine("header");
    // Still in memory: the line has been accepted but not written.
    EXPECT_EQ(Out(), "");
    // A notice pushes the held report out first, so that where both streams end up in one place
    // the header stands above the question that follows it.
    terminal.Notice("Warning: question");
    EXPECT_EQ(Out(), "header\n");
    std::string expected = "header\n";
    for (int i = 0; i < 5000; ++i) {
        terminal.ReportLine("        part." + std::to_string(i) + "         1,000");
        expected += "        part." + std::to_string(i) + "         1,000\n";
    }
    terminal.FlushReport();
    // A second flush with nothing pending must add nothing; a repeated block would make the output
    // differ from the expected text.
    terminal.FlushReport();
    EXPECT_EQ(Out(), expected);
    EXPECT_EQ(Err(), "Warning: question\n");
    // 150 KB of report in blocks, not a call per line.
    EXPECT_LE(gWrites, 4);
    EXPECT_EQ(terminal.ReportWriteError(), 0);
}

// With the fourth argument false the line must be in the file right after ReportLine, without a
// flush.
TEST_F(TerminalOutputTest, ReportOnATerminalIsNotHeldBack) {
    TerminalOutput terminal(outFd, errFd, false, false);
    terminal.ReportLine("line");
    EXPECT_EQ(Out(), "line\n");
}

// A write that stores nothing and names no error must end the loop, not spin in it.
TEST_F(TerminalOutputTest, WriteThatStoresNothingIsAnError) {
    gWrites = 0;
    sys::Calls().write = [](int, const void*, size_t) -> ssize_t {
        // Only a way out for the test: a loop that keeps retrying gets a real error at the
        // thousandth call, so the test fails instead of hanging.
        if (++gWrites < 1000) return 0;
        errno = ENOSPC;
        return -1;
    };
    TerminalOutput terminal(outFd, errFd, false);
    terminal.ReportLine("lost");
    // The hook returned 0 without setting errno, so EIO has to be supplied by the output code
    // itself. ENOSPC here would mean that it had kept on trying.
    EXPECT_EQ(terminal.ReportWriteError(), EIO);
    EXPECT_EQ(gWrites, 1);
}

using CliHostTest = TerminalFixture;

// The second constructor argument stands for --yes, and the two hosts differ in nothing else.
TEST_F(CliHostTest, AnswersFromTheCommandLineAndShowsTheAnswer) {
    TerminalOutput terminal(outFd, errFd, false);
    volatile bool cancel = false;
    CliHost no(terminal, false, cancel);
    CliHost yes(terminal, true, cancel);
    EXPECT_EQ(no.MessageBox("Overwrite?", "Warning", MsgButtons::YesNo), mrNo);
    EXPECT_EQ(yes.MessageBox("Overwrite?", "Warning", MsgButtons::YesNo), mrYes);
    // A message with only an OK button is no question, so its line carries no answer. Its "\r\n"
    // must come out as a single line feed.
    EXPECT_EQ(yes.MessageBox("Bad.\r\nFixed.", "Warning", MsgButtons::Ok), mrOk);
    // Neither of these two calls may leave a trace on the streams, as the exact comparison below
    // shows.
    yes.SetEditText("txtEndOffset", "999");
    yes.ProcessMessages();
    EXPECT_FALSE(cancel);
    EXPECT_EQ(Out(), "");
    // Each message is written as caption, colon and text, followed by the answer taken. Only the
    // No carries the hint at --yes. All of it belongs on standard error, so that a redirected
    // report stays clear of dialogs.
    EXPECT_EQ(Err(), "Warning: Overwrite? No (--yes answers Yes)\nWarning: Overwrite? Yes\n"
                     "Warning: Bad.\nFixed.\n");
}

using SliceProgressTest = TerminalFixture;

// Plays the messages of a slicing job by hand, for three targets of 10, 0 and 5 bytes that follow
// each other in the source.
TEST_F(SliceProgressTest, ListsBegunSlicesAndFindsAShortOne) {
    SliceJob job;
    AppendTarget(job.targets, "/x/part.001", 0, 10);
    AppendTarget(job.targets, "/x/part.002", 10, 0);
    AppendTarget(job.targets, "/x/part.003", 10, 5);
    // The targets form a linked list in the order appended; these pointers serve as message
    // arguments and for the comparison at the end.
    SliceTarget* t1 = job.targets;
    SliceTarget* t2 = t1->next;
    SliceTarget* t3 = t2->next;
    TerminalOutput terminal(outFd, errFd, false);
    SliceProgress progress(terminal);
    // Hands over the job with its list of targets already complete, before the first message about
    // one of them.
    progress.Start(job);
    // Sends one progress message. A wParam above zero announces a slice of that size; zero reports
    // a chunk, whose length is read from lastChunk. That field must therefore be set before the
    // message is sent. The target itself travels as an integer made from its pointer.
    auto send = [&](std::intptr_t wParam, SliceTarget* t, std::int32_t chunk) {
        t->lastChunk = chunk;
        SendMessage(&progress, WM_SLICE_PROGRESS, wParam, reinterpret_cast<std::intptr_t>(t));
    };
    send(10, t1, 0);
    send(0, t1, 10);
    send(0, t2, 0); // an empty slice begins with 0: no line
    send(0, t2, 0);
    send(5, t3, 0);
    send(0, t3, 3);
    send(0, t3, 0); // the source ended two bytes early
    // One line for each slice announced with a size, with the number right-aligned; the chunk
    // messages add no lines.
    EXPECT_EQ(Out(), "        part.001            10\n        part.003             5\n");
    // 10 bytes of the first slice and 3 of the third.
    EXPECT_EQ(progress.BytesDone(), 13);
    // The third target has 3 of its 5 bytes. The empty one has all of its 0 bytes and must not be
    // taken for short.
    EXPECT_EQ(progress.FirstShortTarget(job.targets), t3);
    // The two bytes that were lacking arrive, 3 + 2 = 5, and no target is short any more.
    send(0, t3, 2);
    EXPECT_EQ(progress.FirstShortTarget(job.targets), nullptr);
}

} // namespace
} // namespace parvex::cli
