// The Windows window driven in-process with window messages: runs in each mode, a cancel by
// ESC with the clean-up question answered both ways, the close refused during a run, the
// first start with its licence, and the settings record surviving a restart byte for byte.
#include "Cleanup.h"
#include "ParamName.h"
#include "Report.h"
#include "Settings.h"
#include "StoredOptions.h"
#include "TempDir.h"
#include "WindowSession.h"
#include "WindowTexts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <utility>

namespace parvex::test {

namespace {

namespace fs = std::filesystem;
using winui::Wide;

// An int constant, so std::to_string(3 * kMiB) gives the plain digits 3145728 for an edit box.
// Byte sizes put a std::size_t operand first to widen the product.
constexpr int kMiB = 1048576;

// substr shortens a size that runs past the end and throws when the offset itself lies beyond it,
// so a table row must keep its offsets within the source.
std::string SliceOf(const std::string& bytes, std::size_t at, std::size_t size) {
    return bytes.substr(at, size);
}

// Gives each test a registry tree of its own under HKEY_CURRENT_USER and a directory for its
// files. Tests prepare the stored record first and only then construct a WindowSession on the same
// root, since the window reads its settings as it starts.
class WinWindowTest : public ::testing::Test {
  protected:
    // The tree is deleted before the test as well as after it, because a run that was killed never
    // reached TearDown and its record would turn a first start into a later one.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterised tests carry slashes in their names, as in Modes/WinWindowModes. RootPath
        // would turn each into a further key level, so they become underscores and the test keeps
        // a single key.
        for (char& c : name)
            if (c == '/') c = '_';
        root = "Software/ParvexWinuiTests/" + name;
        ::RegDeleteTreeW(HKEY_CURRENT_USER, RootPath().c_str());
    }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, RootPath().c_str()); }

    // The root is held with forward slashes, as WindowSession takes it; the registry functions
    // need backslashes.
    std::wstring RootPath() const {
        std::wstring path = Wide(root);
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        return path;
    }
    std::wstring KeyPath() const { return RootPath() + L"\\" + Wide(kSettingsKey); }

    // Returns the raw bytes of a value whatever its type, or nullopt when the key or the value
    // does not exist. Tests use the difference to tell whether a close saved anything.
    std::optional<std::vector<std::uint8_t>> StoredValue(const wchar_t* name) const {
        DWORD size = 0;
        // With no data buffer the call only reports the size, which the second call then needs for
        // its buffer.
        if (::RegGetValueW(HKEY_CURRENT_USER, KeyPath().c_str(), name, RRF_RT_ANY, nullptr, nullptr,
                           &size) != ERROR_SUCCESS)
            return std::nullopt;
        std::vector<std::uint8_t> bytes(size);
        ::RegGetValueW(HKEY_CURRENT_USER, KeyPath().c_str(), name, RRF_RT_ANY, nullptr,
                       bytes.data(), &size);
        // The second call sets size to the bytes it delivered, so the vector is trimmed to exactly
        // those.
        bytes.resize(size);
        return bytes;
    }
    // RegSetKeyValueW creates the key if it is not there yet, so this works on the empty tree that
    // SetUp leaves. The return type has to stay void because ASSERT_EQ returns from the function
    // without a value.
    void StoreRecord(const TSettings& record) {
        const TSettings::Bytes bytes = record.ToBytes();
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, KeyPath().c_str(), L"Settings", REG_BINARY,
                                    bytes.data(), static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }
    // A record as an earlier close left it, so that no first start shows the licence.
    void StoreRecordAt(const WindowPlacement& placement) {
        TSettings record;
        record.window = placement;
        StoreRecord(record);
    }
    // Hands back the bytes it wrote, so that a test can cut the expected slices from memory
    // instead of reading the source again.
    std::string Source(const std::string& name, std::size_t size) {
        std::string bytes = PatternBytes(size);
        WriteFile(dir / name, bytes);
        return bytes;
    }

    TempDir dir;
    // A second WindowSession built on the same root finds what the first one stored, which is how
    // the tests play a restart.
    std::string root;
};

// ---- A run in each mode -----------------------------------------------------------------

struct ModeCase {
    const char* name;
    const char* radio;
    // Edit boxes with the text they get, filled in after the radio button is clicked, because a
    // change of mode empties the number fields.
    std::vector<std::pair<const char*, const char*>> fields;
    std::size_t sourceSize;
    // The name typed as the target. A set replaces its extension with the slice number, part.bin
    // giving part.001, while a single slice takes the name as it stands.
    const char* sliceName;
    // Each slice file with its offset and size in the source.
    std::vector<std::tuple<const char*, std::size_t, std::size_t>> slices;
    bool batchFile;
    // Share of the whole source that was written, without the percent sign: a single slice of 100
    // bytes from 1000 ends at 10, not 100.
    const char* finalPercent;
    // What File, Join offers afterwards: the set's first slice, none for a single slice.
    const char* joinFile;
};

// GoogleTest finds this overload through the argument's namespace and shows the case by its name
// rather than as a dump of its bytes.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class WinWindowModes : public WinWindowTest, public ::testing::WithParamInterface<ModeCase> {};

// One run from the filled-in form to the idle window, checked on disk, in the report lines, in the
// controls and in the File, Join command.
TEST_P(WinWindowModes, RunsToTheEndWithItsReportAndFiles) {
    const ModeCase& c = GetParam();
    StoreRecordAt({100, 100, 600, 600});
    WindowSession s(root);
    const std::string source = Source("source.bin", c.sourceSize);
    s.SetText("txtSelect", dir / "source.bin");
    // The mode has to be chosen before its fields are filled, since they are disabled and empty
    // until then.
    s.Click(c.radio);
    for (const auto& [field, text] : c.fields)
        s.SetText(field, text);
    s.SetText("txtSliceName", dir / c.sliceName);
    // ESC while idle is forgotten when the run starts.
    ::SendMessageW(s.Control("txtSelect"), WM_KEYDOWN, VK_ESCAPE, 0);
    // Shows that the key did register as a request; without this the completed run below could not
    // prove that the start of a run clears it.
    EXPECT_TRUE(s.w.CancelRequested());
    std::vector<std::string> titles;
    // Click returns only when the run is over, so the captions in between can be seen only from
    // this hook.
    s.w.afterProgress = [&](std::intptr_t) { titles.push_back(s.Text("btnExit")); };
    s.Click("btnSlice");

    // The session records every message box as caption, bar and text; a smooth run raises none.
    EXPECT_EQ(s.boxes, std::vector<std::string>{});
    for (const auto& [file, at, size] : c.slices)
        EXPECT_EQ(ReadFile(dir / file), SliceOf(source, at, size)) << file;
    EXPECT_EQ(fs::exists(dir / "part.bat"), c.batchFile);
    const auto& lines = s.w.ReportLines();
    // At least one line per slice plus the blank line and the closing line, so a set of three
    // needs five. An ASSERT, because the next checks index back from the end.
    ASSERT_GE(lines.size(), 2u + c.slices.size());
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(), kCompletedLine);
    // Looks at the text in the control itself, since the lines kept by the window could be right
    // while the memo was never updated.
    EXPECT_EQ(winui::Utf8(winui::WindowText(s.Control("txtStats"))).find(kCompletedLine) !=
                  std::string::npos,
              true);
    // rfind with position 0 matches only at the start of the text, so the lapsed time that follows
    // may be anything.
    EXPECT_EQ(
        s.Text("lblPercentComplete").rfind(std::string(c.finalPercent) + "%  -  lapsed time = ", 0),
        0u)
        << s.Text("lblPercentComplete");
    // The button read Cancel while the run went, and Exit again afterwards.
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.front(), "Cancel");
    EXPECT_EQ(s.Text("btnExit"), "Exit");
    EXPECT_EQ(s.w.ExitTag(), 0);
    EXPECT_FALSE(s.w.Busy());
    EXPECT_TRUE(s.Enabled("btnSlice"));
    // The percentage shown in the title during a run has to be gone again.
    EXPECT_EQ(winui::WindowTextUtf8(s.w.Handle()), "Parvex");
    // Join is called once in every case; after a single slice it gets an empty string rather than
    // a file name.
    s.Command(winui::idJoin1);
    EXPECT_EQ(s.joinCalls,
              std::vector<std::string>{*c.joinFile ? dir / c.joinFile : std::string()});
}

// By size, 2097159 bytes at 1048576 each make two full slices and a rest of 7. By count, 1000
// bytes in three leave a remainder of 1, which the first slice takes: 334, 333, 333. The single
// slice counts both its ends, so offsets 100 to 199 are 100 bytes.
INSTANTIATE_TEST_SUITE_P(
    Modes, WinWindowModes,
    ::testing::Values(
        ModeCase{"BySize",
                 "rdoMaxSize",
                 {{"txtMaxSize", "1048576"}},
                 std::size_t{2} * kMiB + 7,
                 "part.bin",
                 {{"part.001", 0, kMiB}, {"part.002", kMiB, kMiB}, {"part.003", 2 * kMiB, 7}},
                 true,
                 "100",
                 "part.001"},
        ModeCase{"ByCount",
                 "rdoCount",
                 {{"txtCount", "3"}},
                 1000,
                 "part.bin",
                 {{"part.001", 0, 334}, {"part.002", 334, 333}, {"part.003", 667, 333}},
                 true,
                 "100",
                 "part.001"},
        // A name beyond ASCII goes from the edit box to the file system unchanged.
        ModeCase{"Single",
                 "rdoSingle",
                 {{"txtStartOffset", "100"}, {"txtEndOffset", "199"}},
                 1000,
                 "pièce.bin",
                 {{"pièce.bin", 100, 100}},
                 false,
                 "10",
                 ""}),
    PrintedName());

// The report keeps every slice's line, however many: the memo's text is exactly the lines.
TEST_F(WinWindowTest, TheReportHoldsEveryLineOfALargeSet) {
    StoreRecordAt({100, 100, 600, 600});
    WindowSession s(root);
    // As many bytes as slices, so each slice holds one byte and the report gets 1200 slice lines.
    Source("source.bin", 1200);
    s.SetText("txtSelect", dir / "source.bin");
    s.Click("rdoCount");
    s.SetText("txtCount", "1200");
    s.SetText("txtSliceName", dir / "part.bin");
    s.Click("btnSlice");
    const auto& lines = s.w.ReportLines();
    ASSERT_EQ(lines.back(), kCompletedLine);
    // The last slice stands third from the end, before the blank line and the closing line. Its
    // number has grown to four digits, and its size is 1.
    EXPECT_EQ(lines[lines.size() - 3], "       part.1200             1");
    std::string joined;
    for (const std::string& line : lines)
        joined += (joined.empty() ? "" : "\r\n") + line;
    // An edit control limits its text to 32767 characters by default. The report must be longer
    // than that, or the comparison below would pass without testing the limit; 1200 lines of about
    // 30 characters are enough.
    EXPECT_GT(joined.size(), 32767u);
    const std::string shown = winui::Utf8(winui::WindowText(s.Control("txtStats")));
    // With both ends given, mismatch stops at the end of the shorter text. The substr in the
    // message then starts at most at the end of the shown text, where it is still valid and gives
    // an empty string.
    const auto differ = std::mismatch(shown.begin(), shown.end(), joined.begin(), joined.end());
    EXPECT_TRUE(shown == joined) << shown.size() << " characters shown, " << joined.size()
                                 << " in the lines; first difference at "
                                 << (differ.first - shown.begin()) << ": "
                                 << shown.substr(differ.first - shown.begin(), 40);
}

// ---- Cancel by ESC, and the clean-up question --------------------------------------------

struct CancelCase {
    const char* name;
    // The button returned for the clean-up question: mrYes removes what the run wrote, mrNo keeps
    // it.
    int answer;
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class WinWindowCancel : public WinWindowTest, public ::testing::WithParamInterface<CancelCase> {};

// Cancels inside the first slice, then follows the answer to the files left behind.
TEST_P(WinWindowCancel, EscStopsTheRunAndOffersTheCleanUp) {
    StoreRecordAt({100, 100, 600, 600});
    WindowSession s(root);
    // Seven MiB in slices of at most three would make three files, of 3, 3 and 1 MiB, so the first
    // chunk ends well inside part.001.
    Source("source.bin", std::size_t{7} * kMiB);
    s.SetText("txtSelect", dir / "source.bin");
    s.SetText("txtMaxSize", std::to_string(3 * kMiB));
    s.SetText("txtSliceName", dir / "part.bin");
    // Queued before the run starts, because the question comes up while Click is still running.
    s.answers.push_back(GetParam().answer);
    // Posted to the control with the focus after the first chunk, as the keyboard would,
    // so that the run's own message pump delivers the key.
    HWND focused = nullptr;
    // The handle doubles as a flag: once it is set, later progress calls return at once and ESC is
    // posted a single time.
    s.w.afterProgress = [&](std::intptr_t wParam) {
        if (wParam != 0 || focused) return;
        focused = ::GetFocus();
        ::PostMessageW(focused, WM_KEYDOWN, VK_ESCAPE, 0);
    };
    s.Click("btnSlice");

    // During a run the focus sits on the Exit button, which then reads Cancel, so the key has to
    // work from there.
    EXPECT_EQ(focused, s.Control("btnExit"));
    // No slice was finished, so the report holds only the blank line and the cancelled line.
    EXPECT_EQ(s.w.ReportLines(), (std::vector<std::string>{"", kCanceledLine}));
    ASSERT_GE(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0], std::string(kCleanupCaption) + "|" + kCleanupQuestion);
    // Both files left by the run follow this one answer: No keeps part.001 and part.bat, Yes
    // deletes them.
    const bool kept = GetParam().answer == mrNo;
    EXPECT_EQ(fs::exists(dir / "part.001"), kept);
    // Absent under either answer, since the run never got as far as the third slice.
    EXPECT_FALSE(fs::exists(dir / "part.003"));
    EXPECT_EQ(fs::exists(dir / "part.bat"), kept);
    // Kept, the incomplete first slice and the batch file are named in a warning.
    ASSERT_EQ(s.boxes.size(), kept ? 2u : 1u);
    if (kept) {
        EXPECT_EQ(s.boxes[1].rfind("Warning|", 0), 0u) << s.boxes[1];
    }
    EXPECT_EQ(s.Text("btnExit"), "Exit");
    EXPECT_FALSE(s.w.Busy());
    // After a cancelled run the job must no longer point to any targets, whichever answer was
    // given.
    EXPECT_EQ(s.w.Job().targets, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, WinWindowCancel,
                         ::testing::Values(CancelCase{"Yes", mrYes}, CancelCase{"No", mrNo}),
                         PrintedName());

// ---- Closing during a run -----------------------------------------------------------------

TEST_F(WinWindowTest, CloseDuringARunIsRefusedAndTheRunGoesOn) {
    StoreRecordAt({100, 100, 600, 600});
    auto s = std::make_unique<WindowSession>(root);
    // Three slices of one MiB each, so the first progress call comes at a third of the work.
    Source("source.bin", std::size_t{3} * kMiB);
    s->SetText("txtSelect", dir / "source.bin");
    s->SetText("txtMaxSize", std::to_string(kMiB));
    s->SetText("txtSliceName", dir / "part.bin");
    std::string statusText, title;
    // The record as it was before the run, to compare with the one read right after the refused
    // close.
    const auto before = StoredValue(L"Settings");
    std::optional<std::vector<std::uint8_t>> afterRefused;
    // Acts once, on the first call with wParam 0; the status text, filled at the end, serves as
    // the flag. Status bar and title are read here because the rest of the run may change both.
    s->w.afterProgress = [&](std::intptr_t wParam) {
        if (wParam != 0 || !statusText.empty()) return;
        s->Close();
        afterRefused = StoredValue(L"Settings");
        // SB_GETTEXTW is told no buffer size, so the first part of the status bar has to stay
        // below 256 characters.
        wchar_t text[256] = {};
        ::SendMessageW(s->Control("StatusBar"), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
        statusText = winui::Utf8(text);
        title = winui::WindowTextUtf8(s->w.Handle());
    };
    s->Click("btnSlice");

    EXPECT_EQ(statusText, kCloseRefusedText);
    // One MiB of three is 33.3 percent, shown as a whole number before the program's name.
    EXPECT_EQ(title, "33% \u2014 Parvex");
    EXPECT_EQ(s->w.ReportLines().back(), kCompletedLine);
    EXPECT_TRUE(::IsWindow(s->w.Handle()));
    // A refused close must not save: the stored bytes are the same on both sides of it.
    EXPECT_EQ(afterRefused, before);
    // Idle again, the Exit button closes the window and the settings are saved.
    s->Click("btnExit");
    EXPECT_EQ(s->w.Handle(), nullptr);
    // Exactly one quit, from the Exit button; the refused close must not have counted as another.
    EXPECT_EQ(s->quits, 1);
    EXPECT_EQ(StoredValue(L"Settings")->size(), TSettings::kSize);
}

// ---- The first start, and how the program ends --------------------------------------------

struct EndCase {
    const char* name;
    // True ends the program by the File, Exit command, false by an ordinary close of the window.
    bool fileExit;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class WinWindowEnd : public WinWindowTest, public ::testing::WithParamInterface<EndCase> {};

// No stored record: the licence page opens before the window is visible. An ordinary close
// saves the record, so the next start shows no licence; File, Exit saves nothing.
TEST_P(WinWindowEnd, FirstStartShowsTheLicenceUntilAnOrdinaryClose) {
    {
        // No record is stored beforehand, which is what makes this a first start.
        WindowSession s(root);
        ASSERT_EQ(s.helpCalls.size(), 1u);
        EXPECT_TRUE(s.helpCalls[0].licenceFirst);
        // The visibility is the one noted when Help was called, not the present one.
        EXPECT_FALSE(s.helpCalls[0].mainWindowVisible);
        EXPECT_TRUE(s.Checked("rdoMaxSize"));
        // Without a record the window opens in the maximum size mode, with the focus in that
        // mode's field and the count field disabled.
        EXPECT_EQ(::GetFocus(), s.Control("txtMaxSize"));
        EXPECT_FALSE(s.Enabled("txtCount"));
        RECT outer;
        ::GetWindowRect(s.w.Handle(), &outer);
        // The position used when no record gives one.
        EXPECT_EQ(outer.left, 200);
        EXPECT_EQ(outer.top, 200);
        if (GetParam().fileExit)
            s.Command(winui::idExit1);
        else
            s.Close();
        EXPECT_EQ(s.quits, 1);
    }
    // The record exists after an ordinary close and is missing after File, Exit.
    EXPECT_EQ(StoredValue(L"Settings").has_value(), !GetParam().fileExit);
    WindowSession again(root);
    // With nothing saved the second start is a first start again and shows the licence once more;
    // after a saved record there is no Help call.
    EXPECT_EQ(again.helpCalls.size(), GetParam().fileExit ? 1u : 0u);
    // F1 opens Help on its first page.
    MSG f1{again.Control("txtSelect"), WM_KEYDOWN, VK_F1, 0, 0, {}};
    // The message is built by hand and given straight to PreTranslate, which returns true when it
    // has dealt with the key.
    EXPECT_TRUE(again.w.PreTranslate(f1));
    // Guards the call of back() below, which needs at least one entry.
    ASSERT_FALSE(again.helpCalls.empty());
    EXPECT_FALSE(again.helpCalls.back().licenceFirst);
    again.Command(winui::idAbout);
    EXPECT_EQ(again.aboutCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, WinWindowEnd,
                         ::testing::Values(EndCase{"Close", false}, EndCase{"FileExit", true}),
                         PrintedName());

// ---- Settings across a restart -------------------------------------------------------------

TEST_F(WinWindowTest, TheRecordSurvivesARestartByteForByte) {
    fs::create_directories(dir / "from");
    fs::create_directories(dir / "to");
    TSettings record;
    // Folders are stored with their closing backslash, and the window hands them back in the same
    // form.
    TSettings::StoreFolder(record.sourceDir, dir / "from\\");
    TSettings::StoreFolder(record.targetDir, dir / "to\\");
    // Left, top, width and height, not two corners: the window must then measure 760 by 690 at 40,
    // 50.
    record.window = {40, 50, 760, 690};
    StoreRecord(record);
    {
        WindowSession s(root);
        EXPECT_TRUE(s.helpCalls.empty());
        EXPECT_EQ(s.w.LastSourceDir(), dir / "from\\");
        EXPECT_EQ(s.w.LastTargetDir(), dir / "to\\");
        RECT outer;
        ::GetWindowRect(s.w.Handle(), &outer);
        EXPECT_EQ(outer.left, 40);
        EXPECT_EQ(outer.top, 50);
        EXPECT_EQ(outer.right - outer.left, 760);
        EXPECT_EQ(outer.bottom - outer.top, 690);
        // Nothing was changed in this session, so the close has to write back the record it read.
        s.Close();
    }
    const TSettings::Bytes written = record.ToBytes();
    std::optional<std::vector<std::uint8_t>> stored = StoredValue(L"Settings");
    ASSERT_TRUE(stored.has_value());
    // The std::equal below takes its length from the expected bytes alone, so a stored record of
    // another size must end the test here.
    ASSERT_EQ(stored->size(), TSettings::kSize);
    // Readers never look at the 4 reserved bytes; the folders and the placement stand as
    // they were, every byte after a folder's terminator zero.
    EXPECT_TRUE(std::equal(written.begin() + 4, written.end(), stored->begin() + 4));
}

TEST_F(WinWindowTest, ASourceChosenIsStoredWithItsFolderAndTheOptionsBesideTheRecord) {
    StoreRecordAt({10, 20, 700, 640});
    Source("movie.avi", 10);
    {
        WindowSession s(root);
        // Opening a source also proposes the slice name, which is the path without its extension,
        // and shows the file's size.
        s.w.OpenSource(dir / "movie.avi");
        EXPECT_EQ(s.Text("txtSelect"), dir / "movie.avi");
        EXPECT_EQ(s.Text("txtSliceName"), dir / "movie");
        EXPECT_EQ(s.Text("lblFileSize"), "File Size  =  10 bytes");
        // The command toggles: checksums start switched on, and this one call switches them off.
        s.Command(winui::idChecksums);
        // The recovery commands have consecutive numbers in the order of kRecoveryChoices, so an
        // offset of 2 picks its third entry.
        s.Command(winui::idRecoveryCount + 2);
        s.Close();
    }
    const std::vector<std::uint8_t> stored = *StoredValue(L"Settings");
    const std::string folder = dir.path() + "\\";
    // The source folder begins after the 4 reserved bytes and ends with a zero, so it can be read
    // as a C string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data() + 4)), folder);
    // The folder's field runs from byte 4 up to 260, 256 bytes in all. Everything after the text
    // must be zero, so that no remains of a longer folder are stored.
    EXPECT_TRUE(std::all_of(stored.begin() + 4 + folder.size(), stored.begin() + 260,
                            [](std::uint8_t b) { return b == 0; }));
    std::int32_t left = 0;
    // Two folder fields of 256 bytes after the 4 reserved ones put the window's left edge at 4 +
    // 512 = 516. It is copied out because a byte buffer must not be read through an int32 pointer.
    std::memcpy(&left, stored.data() + 516, 4);
    EXPECT_EQ(left, 10);
    StoredOptions options;
    // Only the two options changed above differ from the defaults; the comparison covers the
    // others as well.
    options.checksumFile = false;
    options.recoveryBlocks = kRecoveryChoices[2];
    // The options are text in a value of their own, so the binary record keeps its fixed size.
    const std::vector<std::uint8_t> text = *StoredValue(L"Options");
    EXPECT_EQ(ParseStoredOptions(std::string(text.begin(), text.end())), options);
    WindowSession again(root);
    HMENU menu = ::GetMenu(again.w.Handle());
    // GetMenuState returns all bits set for an unknown item, so this check would also fail if the
    // item were gone from the menu.
    EXPECT_FALSE(::GetMenuState(menu, winui::idChecksums, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(::GetMenuState(menu, winui::idJoinScript, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(again.w.LastSourceDir(), folder);
}

// ---- Modes, number fields and keys ---------------------------------------------------------

struct FieldCase {
    const char* radio;
    std::vector<const char*> enabled;
    // The control that has the focus after the last click, which for Count is the radio button and
    // not its field.
    const char* focused;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.radio;
}

class WinWindowFields : public WinWindowTest, public ::testing::WithParamInterface<FieldCase> {};

// Leaves text behind in two modes before the click under test, so that there is something to
// empty.
TEST_P(WinWindowFields, AModeEnablesItsFieldsAndEmptiesTheOthers) {
    StoreRecordAt({100, 100, 600, 600});
    WindowSession s(root);
    const std::vector<const char*> all{"txtMaxSize", "txtCount", "txtStartOffset", "txtEndOffset"};
    s.Click("rdoSingle");
    s.SetText("txtStartOffset", "5");
    // Count comes last here, so for the rdoCount case the click below meets a mode that is already
    // chosen.
    s.Click("rdoCount");
    s.SetText("txtCount", "12");
    s.Click(GetParam().radio);
    if (std::string(GetParam().radio) == "rdoCount") {
        EXPECT_EQ(s.Text("txtCount"), "12");
    }
    for (const char* field : all) {
        // Compared as strings, because equal literals need not share one address.
        const bool on = std::find_if(GetParam().enabled.begin(), GetParam().enabled.end(),
                                     [&](const char* f) { return std::string(f) == field; }) !=
                        GetParam().enabled.end();
        EXPECT_EQ(s.Enabled(field), on) << field;
        // Only Count clicked twice keeps its text, checked above; all other fields must be empty,
        // the enabled ones included.
        if (std::string(field) != "txtCount" || std::string(GetParam().radio) != "rdoCount") {
            EXPECT_EQ(s.Text(field), "") << field;
        }
    }
    EXPECT_EQ(::GetFocus(), s.Control(GetParam().focused));
    // The three bools add up to 1 only when exactly one button is checked.
    EXPECT_EQ(s.Checked("rdoMaxSize") + s.Checked("rdoCount") + s.Checked("rdoSingle"), 1);
}

// Count clicked again keeps its typed text and leaves the focus with the button the mouse
// pressed: the mode already chosen runs no handler.
INSTANTIATE_TEST_SUITE_P(
    Modes, WinWindowFields,
    ::testing::Values(FieldCase{"rdoMaxSize", {"txtMaxSize"}, "txtMaxSize"},
                      FieldCase{"rdoCount", {"txtCount"}, "rdoCount"},
                      FieldCase{"rdoSingle", {"txtStartOffset", "txtEndOffset"}, "txtStartOffset"}),
    PrintedName());

TEST_F(WinWindowTest, NumberFieldsTakeDigitsOnlyAndEnterStartsTheRun) {
    StoreRecordAt({100, 100, 600, 600});
    WindowSession s(root);
    // Letters, the hyphen, the space and the accented letter are dropped, leaving 1234; the
    // backspace must still work and removes the 4.
    s.Type("txtMaxSize", L"1a2-3 \u00e94\b");
    EXPECT_EQ(s.Text("txtMaxSize"), "123");
    s.Click("rdoCount");
    s.Type("txtCount", L"1234567");
    // The count field takes five characters, so the last two of the seven digits are lost.
    EXPECT_EQ(s.Text("txtCount"), "12345");
    // A preset also changes the mode: Count was chosen, and the command goes back to maximum size
    // and fills in 1 GiB.
    s.Command(winui::idSizePreset + 4);
    EXPECT_TRUE(s.Checked("rdoMaxSize"));
    EXPECT_EQ(s.Text("txtMaxSize"), "1073741824");
    s.SetText("txtMaxSize", "400");
    Source("source.bin", 1000);
    s.SetText("txtSelect", dir / "source.bin");
    s.SetText("txtSliceName", dir / "part.bin");
    ::SendMessageW(s.Control("txtSliceName"), WM_KEYDOWN, VK_RETURN, 0);
    // Enter in the slice name box ran the job without a click on the button. 1000 bytes at 400
    // each leave 200 for the third slice.
    EXPECT_EQ(fs::file_size(dir / "part.003"), 200u);
    EXPECT_EQ(s.w.ReportLines().back(), kCompletedLine);
}

// ---- Job errors ----------------------------------------------------------------------------

TEST_F(WinWindowTest, AnInputErrorIsShownAndAsksNoCleanUp) {
    StoreRecordAt({100, 100, 600, 600});
    WindowSession s(root);
    // The first click has no source at all; the second has a source and a target but an empty size
    // field.
    s.Click("btnSlice");
    Source("source.bin", 10);
    s.SetText("txtSelect", dir / "source.bin");
    s.SetText("txtSliceName", dir / "part.bin");
    s.Click("btnSlice");
    // Each click reports one error and stops there, and no clean-up question follows either of
    // them.
    EXPECT_EQ(s.boxes, (std::vector<std::string>{"Error|A file must be selected for slicing.",
                                                 "Error|Invalid maximum size value."}));
    EXPECT_TRUE(s.w.ReportLines().empty());
    EXPECT_EQ(s.Text("btnExit"), "Exit");
}

// ---- Dropped files -------------------------------------------------------------------------

HDROP MakeDrop(const std::vector<std::wstring>& paths) {
    // The layout that WM_DROPFILES expects: each path with its own zero and one more zero after
    // the last, so two paths read a, zero, b, zero, zero.
    std::wstring list;
    for (const std::wstring& p : paths)
        list += p + L'\0';
    list += L'\0';
    const SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // GHND gives movable memory filled with zeros, so the fields of DROPFILES not set below are
    // zero.
    HGLOBAL memory = ::GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    // An offset in bytes from the start of the structure, not a pointer; the list follows directly
    // after it.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    ::GlobalUnlock(memory);
    // The handle of the block is itself the HDROP. By the Windows convention it belongs to the
    // window that receives the message.
    return static_cast<HDROP>(memory);
}

TEST_F(WinWindowTest, ADroppedFileBecomesTheSourceAndTwoAreRefused) {
    StoreRecordAt({100, 100, 600, 600});
    WindowSession s(root);
    Source("a.bin", 5);
    Source("b.bin", 5);
    ::SendMessageW(s.w.Handle(), WM_DROPFILES,
                   reinterpret_cast<WPARAM>(MakeDrop({Wide(dir / "a.bin"), Wide(dir / "b.bin")})),
                   0);
    EXPECT_EQ(s.boxes, std::vector<std::string>{std::string("Warning|") + kDropOneFile});
    // Two files are refused together; the first is not taken in their place.
    EXPECT_EQ(s.Text("txtSelect"), "");
    ::SendMessageW(s.w.Handle(), WM_DROPFILES,
                   reinterpret_cast<WPARAM>(MakeDrop({Wide(dir / "a.bin")})), 0);
    // A single file has the same effect as OpenSource: source, proposed slice name and last folder
    // are all set.
    EXPECT_EQ(s.Text("txtSelect"), dir / "a.bin");
    EXPECT_EQ(s.Text("txtSliceName"), dir / "a");
    EXPECT_EQ(s.w.LastSourceDir(), dir.path() + "\\");
}

// ---- Layout --------------------------------------------------------------------------------

// The window's own DPI, and screens of 150% and 200% it is moved to (WM_DPICHANGED).
class WinWindowDpi : public WinWindowTest, public ::testing::WithParamInterface<UINT> {};

// Checks positions, font and minimum size against the design's pixels, after telling the window of
// another DPI unless the parameter is 0.
TEST_P(WinWindowDpi, TheDesignIsScaledToTheDpi) {
    // An empty size lies below the minimum, so the window has to enlarge it by itself.
    StoreRecordAt({0, 0, 0, 0});
    WindowSession s(root);
    UINT dpi = GetParam() ? GetParam() : ::GetDpiForWindow(s.w.Handle());
    // The design is drawn at 120 DPI, so 144 gives a scale of 1.2 and 192 one of 1.6.
    const double scale = dpi / 120.0;
    if (GetParam()) {
        const SIZE outer = winui::DesignOuterSize(scale, dpi);
        // With WM_DPICHANGED Windows passes a suggested outer rectangle; the test supplies one of
        // the design's size at the new DPI.
        RECT suggested{0, 0, outer.cx, outer.cy};
        ::SendMessageW(s.w.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                       reinterpret_cast<LPARAM>(&suggested));
    }
    EXPECT_DOUBLE_EQ(s.w.Scale(), scale);
    // Rounds to the nearest pixel: 199 at a scale of 1.2 is 238.8 and becomes 239.
    auto design = [scale](int pixels) { return std::lround(pixels * scale); };
    // GetWindowRect gives screen coordinates. Mapping the rectangle as two points makes them
    // relative to the client area, as the design states them.
    RECT field;
    ::GetWindowRect(s.Control("txtMaxSize"), &field);
    ::MapWindowPoints(nullptr, s.w.Handle(), reinterpret_cast<POINT*>(&field), 2);
    EXPECT_EQ(field.left, design(199));
    EXPECT_EQ(field.top, design(112));
    EXPECT_EQ(field.right - field.left, design(100));
    EXPECT_EQ(field.bottom - field.top, design(24));
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(s.Control("txtSelect"), WM_GETFONT, 0, 0)),
                 sizeof font, &font);
    // A positive height is that of the character cell, so 14 at a scale of 1.2 becomes 17.
    EXPECT_EQ(font.lfHeight, design(14));
    // Never below the minimum outer size, 534 x 514 in design pixels.
    RECT outer;
    ::GetWindowRect(s.w.Handle(), &outer);
    EXPECT_GE(outer.right - outer.left, design(534));
    EXPECT_GE(outer.bottom - outer.top, design(514));
    ::SetWindowPos(s.w.Handle(), nullptr, 0, 0, 100, 100, SWP_NOZORDER | SWP_NOMOVE);
    ::GetWindowRect(s.w.Handle(), &outer);
    // The request for 100 by 100 has to end at the minimum exactly, which is 641 by 617 at 144
    // DPI.
    EXPECT_EQ(outer.right - outer.left, design(534));
    EXPECT_EQ(outer.bottom - outer.top, design(514));
    // The path boxes reach to the browse buttons, and the percent label is centred.
    RECT client, select, label;
    ::GetClientRect(s.w.Handle(), &client);
    ::GetWindowRect(s.Control("txtSelect"), &select);
    ::MapWindowPoints(nullptr, s.w.Handle(), reinterpret_cast<POINT*>(&select), 2);
    // The box keeps a gap of 47 design pixels to the right edge, however wide the window is.
    EXPECT_EQ(client.right - select.right, design(514 - 467));
    ::GetWindowRect(s.Control("lblPercentComplete"), &label);
    ::MapWindowPoints(nullptr, s.w.Handle(), reinterpret_cast<POINT*>(&label), 2);
    EXPECT_EQ(label.left, (client.right - (label.right - label.left)) / 2);
}

INSTANTIATE_TEST_SUITE_P(Screens, WinWindowDpi, ::testing::Values(0u, 144u, 192u));

// The keyboard goes through the controls in the design's order; disabled fields and the
// report are passed over, and the mode buttons are one stop, at the checked one, as in any
// group of radio buttons.
TEST_F(WinWindowTest, TheTabOrderIsTheDesigns) {
    StoreRecordAt({100, 100, 600, 600});
    WindowSession s(root);
    // Enables the two offset fields and disables those for size and count, which is why neither
    // appears in the expected order.
    s.Click("rdoSingle");
    // The first control is repeated at the end, so the walk also has to wrap around.
    const std::vector<std::string> expected{"txtSelect",    "btnSelect",      "btnSizePresets",
                                            "rdoSingle",    "txtStartOffset", "txtEndOffset",
                                            "txtSliceName", "btnTarget",      "btnSlice",
                                            "btnExit",      "txtSelect"};
    std::vector<std::string> order{"txtSelect"};
    HWND at = s.Control("txtSelect");
    for (std::size_t i = 1; i < expected.size(); ++i) {
        at = ::GetNextDlgTabItem(s.w.Handle(), at, FALSE);
        // The question mark stays when the tab order reaches a control outside the list, so the
        // failure shows at which step.
        std::string name = "?";
        for (const std::string& each : expected)
            if (s.Control(each) == at) name = each;
        order.push_back(name);
    }
    EXPECT_EQ(order, expected);
}

} // namespace

} // namespace parvex::test
