// The Windows tools under Windows (or Wine): bytes a text-mode file would change, offsets past
// 4 GiB, names beyond ASCII, a target another process holds, a read-only slice, two joins
// racing for one name, and the .bat joining under cmd.
#include "ChildProcess.h"
#include "Utf16.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// A path made from a plain char string would be read in the system's code page on Windows; char8_t
// text is taken as UTF-8.
fs::path Utf8Path(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// Binary mode matters: a text-mode read would turn CR LF into LF and stop at 0x1A. A file that
// cannot be opened reads as empty.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Runs a command line in a folder and returns its exit status (-1 when it cannot start).
int RunIn(const std::wstring& commandLine, const fs::path& folder) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line it is given, so it gets a copy of its own.
    std::wstring line = commandLine;
    // With no application name given, the program is the first word of the command line, which is
    // why Tool puts its path in quotes.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.wstring().c_str(), &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

std::wstring Quoted(const fs::path& path) {
    return L"\"" + path.wstring() + L"\"";
}

// The arguments must be valid UTF-8, since the converted value is used without a check. Quoting
// names with spaces inside them is left to the caller.
std::wstring Tool(const char* program, const std::string& arguments) {
    return Quoted(Utf8Path(program)) + L" " + *parvex::win::Utf8ToUtf16(arguments);
}

// A folder for one test under the system's temporary folder, removed with everything in it when
// the test ends.
class WinFolder {
  public:
    WinFolder() {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("parvex-win-" + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~WinFolder() {
        std::error_code ignored;
        // Windows refuses to delete a read-only file, so the attribute is cleared on every entry
        // first; ReadOnlySliceJoinsAndStays leaves such a slice.
        for (auto& entry : fs::recursive_directory_iterator(path_, ignored))
            SetFileAttributesW(entry.path().wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// One row of the round trip. The slice field is the base name: "part" gives part.001 and so on.
struct RoundTrip {
    const char* label;
    std::string folder; // below the test's folder, UTF-8
    std::string source;
    std::string slice;
    std::string bytes;
};

// GoogleTest finds this by argument lookup and names a row by its label, instead of dumping the
// struct's bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.label;
}

// Holds what text mode would change: CR LF, a lone LF, a lone CR, 0x1A and NUL. The length 7 takes
// the literal up to and including 0x1A; NUL, e and CR follow, so a round adds 10 bytes and the
// whole is 50,000 bytes.
std::string OddBytes() {
    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += std::string("a\r\nb\nc\x1a"
                             "d",
                             7) +
                 '\0' + "e\r";
    return bytes;
}

class WinRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Slices into three pieces with every extra file, removes the source, joins, and compares.
TEST_P(WinRoundTrip, JoinGivesBackEveryByte) {
    WinFolder dir;
    const RoundTrip& c = GetParam();
    const fs::path folder = dir.path() / Utf8Path(c.folder);
    fs::create_directories(folder);
    WriteAll(folder / Utf8Path(c.source), c.bytes);
    ASSERT_EQ(RunIn(Tool(PARVEX_SLICE_PATH, "--quiet --count 3 --checksums --sh --recovery 1 \"" +
                                                c.source + "\" \"" + c.slice + "\""),
                    folder),
              0);
    // The first of three slices holds at least a third: 50,000 bytes need 16,667, as 3 * 16,666 is
    // only 49,998.
    EXPECT_EQ(ReadAll(folder / Utf8Path(c.slice + ".001")).size() * 3 >= c.bytes.size(), true);
    // The source moves out of the way, so that the join has to make the file anew and finds no
    // existing one to ask about.
    fs::rename(folder / Utf8Path(c.source), folder / "original");
    ASSERT_EQ(RunIn(Tool(PARVEX_JOIN_PATH, "--quiet \"" + c.slice + ".001\""), folder), 0);
    // Compared inside EXPECT_TRUE, so that a failure does not print 50,000 odd bytes.
    EXPECT_TRUE(ReadAll(folder / Utf8Path(c.source)) == c.bytes);
}

// The names take two, three and four bytes a character in UTF-8; those of four bytes become
// surrogate pairs in UTF-16.
INSTANTIATE_TEST_SUITE_P(
    Table, WinRoundTrip,
    ::testing::Values(RoundTrip{"TextModeBytes", "plain", "data.bin", "part", OddBytes()},
                      RoundTrip{"AccentedNames", "caf\xC3\xA9", "r\xC3\xA9sum\xC3\xA9.bin",
                                "tranch\xC3\xA9", OddBytes()},
                      RoundTrip{"HanNames", "\xE4\xB8\xAD", "\xE4\xB8\xAD.bin",
                                "\xE4\xB8\xAD\xE4\xB8\xAD", OddBytes()},
                      RoundTrip{"EmojiNames", "\xF0\x9F\x93\xA6", "\xF0\x9F\x93\xA6.bin",
                                "\xF0\x9F\x8D\x95", OddBytes()}),
    [](const auto& info) { return std::string(info.param.label); });

// Offsets past 4 GiB: a 32-bit size or offset would read from the file's start.
TEST(WinTool, RangeBeyondFourGiBOfASparseSource) {
    WinFolder dir;
    const fs::path source = dir.path() / "big.bin";
    {
        // The inner block closes the stream, so the size is on disk before it is checked. Seeking
        // past the end leaves a gap that reads as zeros.
        std::ofstream out(source, std::ios::binary);
        out.seekp(4294967296LL + 100);
        out << "tail";
    }
    ASSERT_EQ(fs::file_size(source), 4294967296ULL + 104);
    // The range is inclusive and starts at 4 GiB + 98: two zeros of the gap at 98 and 99, then
    // "tail" at 100 to 103, six bytes in all. An offset cut to 32 bits would give six zeros.
    ASSERT_EQ(RunIn(Tool(PARVEX_SLICE_PATH, "--quiet --range 4294967394 4294967399 big.bin end"),
                    dir.path()),
              0);
    // The explicit length keeps the leading NULs, which would otherwise end the literal at once.
    EXPECT_TRUE(ReadAll(dir.path() / "end") == std::string("\0\0tail", 6));
}

// A joined file another process holds without sharing: the join fails, the held file and the
// slices are as they were.
TEST(WinTool, TargetHeldByAnotherProcessIsAnErrorAndNothingIsLost) {
    WinFolder dir;
    WriteAll(dir.path() / "data.bin", OddBytes());
    ASSERT_EQ(RunIn(Tool(PARVEX_SLICE_PATH, "--quiet --count 2 data.bin part"), dir.path()), 0);
    const std::string slice = ReadAll(dir.path() / "part.001");
    WriteAll(dir.path() / "data.bin", "held");
    // Share mode 0 refuses every other open of the file while this handle lives.
    HANDLE held = CreateFileW((dir.path() / "data.bin").wstring().c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // --yes settles the overwrite question, so that the failure comes from the held file and not
    // from a No.
    const int status = RunIn(Tool(PARVEX_JOIN_PATH, "--quiet --yes part.001"), dir.path());
    // The handle must go before the checks: ReadAll could not open the file either.
    CloseHandle(held);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadAll(dir.path() / "data.bin"), "held");
    EXPECT_EQ(ReadAll(dir.path() / "part.001"), slice);
}

TEST(WinTool, ReadOnlySliceJoinsAndStays) {
    WinFolder dir;
    WriteAll(dir.path() / "data.bin", OddBytes());
    ASSERT_EQ(RunIn(Tool(PARVEX_SLICE_PATH, "--quiet --count 2 data.bin part"), dir.path()), 0);
    const fs::path slice = dir.path() / "part.001";
    const std::string bytes = ReadAll(slice);
    ASSERT_TRUE(SetFileAttributesW(slice.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    // The source is removed so that the bytes compared below can only come from the slices.
    fs::remove(dir.path() / "data.bin");
    ASSERT_EQ(RunIn(Tool(PARVEX_JOIN_PATH, "--quiet part.001"), dir.path()), 0);
    EXPECT_TRUE(ReadAll(dir.path() / "data.bin") == OddBytes());
    EXPECT_EQ(ReadAll(slice), bytes);
}

// Two joins of one set into one name, started together: exactly one makes the file, the
// other fails saying the file exists, and no temporary file is left behind.
TEST(WinTool, TwoJoinsRacingForOneNameLeaveOneWholeFile) {
    WinFolder dir;
    std::string bytes = OddBytes();
    // Doubling takes 50,000 bytes to 25,600,000, the first size past 16 MiB, so that each join has
    // enough to copy for the two to overlap.
    while (bytes.size() < (16u << 20))
        bytes += bytes;
    WriteAll(dir.path() / "data.bin", bytes);
    ASSERT_EQ(
        RunIn(Tool(PARVEX_SLICE_PATH, "--quiet --count 4 --checksums data.bin part"), dir.path()),
        0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        fs::remove(dir.path() / "data.bin");
        std::set<std::string> before;
        // Listed after the last round's file is gone, so that afterwards the folder may differ by
        // data.bin alone.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            before.insert(entry.path().filename().string());
        const std::vector<std::string> argv{PARVEX_JOIN_PATH, "--quiet", "part.001"};
        const std::string folder = dir.path().string();
        parvex::test::CapturedChild first(argv, folder);
        parvex::test::CapturedChild second(argv, folder);
        const int firstExit = first.Wait();
        const int secondExit = second.Wait();
        // A sum of 1 means one success and one failure with status 1; two successes give 0, two
        // failures 2.
        ASSERT_EQ(firstExit + secondExit, 1) << first.err() << second.err();
        const parvex::test::CapturedChild& loser = firstExit == 0 ? second : first;
        const parvex::test::CapturedChild& winner = firstExit == 0 ? first : second;
        EXPECT_EQ(winner.err(), "");
        // Either it found the other's file at its check, or lost the name when it published.
        const std::string& err = loser.err();
        EXPECT_TRUE(err == "Warning: The file \"data.bin\" already exists. Overwrite? No (--yes "
                           "answers Yes)\nError: Joining canceled by user.\n" ||
                    (err.starts_with("Error: Unable to create \"data.bin\":\n") &&
                     err.find("exists") != std::string::npos))
            << err;
        EXPECT_TRUE(ReadAll(dir.path() / "data.bin") == bytes);
        std::set<std::string> after;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            after.insert(entry.path().filename().string());
        before.insert("data.bin");
        EXPECT_EQ(after, before);
    }
}

struct BatchCase {
    const char* label;
    std::string source;
};

class WinBatch : public ::testing::TestWithParam<BatchCase> {};

TEST_P(WinBatch, JoinsUnderCmd) {
    const std::string& source = GetParam().source;
    // A byte with its top bit set belongs to a character beyond ASCII. Only the name is looked at,
    // so the AccentedName row is skipped on real Windows too.
    if (std::any_of(source.begin(), source.end(), [](char ch) { return ch & 0x80; }))
        GTEST_SKIP() << "Wine's cmd cannot switch to code page 65001: a .bat with names beyond "
                        "ASCII needs a real Windows";
    WinFolder dir;
    WriteAll(dir.path() / Utf8Path(source), OddBytes());
    ASSERT_EQ(
        RunIn(Tool(PARVEX_SLICE_PATH, "--quiet --count 3 \"" + source + "\" part"), dir.path()), 0);
    fs::remove(dir.path() / Utf8Path(source));
    // cmd /c runs the batch file and ends with its status. The source is gone by now, so the file
    // must come from the slices.
    EXPECT_EQ(RunIn(L"cmd.exe /c part.bat", dir.path()), 0);
    EXPECT_TRUE(ReadAll(dir.path() / Utf8Path(source)) == OddBytes());
}

// The space in "data file.bin" checks that the batch file quotes its names.
INSTANTIATE_TEST_SUITE_P(Table, WinBatch,
                         ::testing::Values(BatchCase{"AsciiName", "data file.bin"},
                                           BatchCase{"AccentedName", "caf\xC3\xA9.bin"}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
