// The Windows window's state, driven in-process with window messages: the first start with
// its licence, the settings record and the options across a restart, the mode buttons and
// number fields, dropped files, the layout at each DPI and the tab order.
#include "ParamName.h"
#include "Report.h"
#include "Settings.h"
#include "StoredOptions.h"
#include "WindowFixture.h"
#include "WindowTexts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

namespace parvex::test {

namespace {

using winui::Wide;

// ---- The first start, and how the program ends --------------------------------------------

struct EndCase {
    const char* name;
    // True leaves through File, Exit, which stores nothing; false closes the window in the
    // ordinary way.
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
        // The inner block destroys this session before the second one starts, so the second start
        // sees only what the first left in the store.
        WindowSession s(root);
        ASSERT_EQ(s.helpCalls.size(), 1u);
        EXPECT_TRUE(s.helpCalls[0].licenceFirst);
        EXPECT_FALSE(s.helpCalls[0].mainWindowVisible);
        EXPECT_TRUE(s.Checked("rdoMaxSize"));
        EXPECT_EQ(::GetFocus(), s.Control("txtMaxSize"));
        EXPECT_FALSE(s.Enabled("txtCount"));
        RECT outer;
        ::GetWindowRect(s.w.Handle(), &outer);
        // With no record to give a place, the window opens at 200, 200.
        EXPECT_EQ(outer.left, 200);
        EXPECT_EQ(outer.top, 200);
        if (GetParam().fileExit)
            s.Command(winui::idExit1);
        else
            s.Close();
        // Both ways out ask the program to quit exactly once; they differ only in what is stored.
        EXPECT_EQ(s.quits, 1);
    }
    EXPECT_EQ(StoredValue(L"Settings").has_value(), !GetParam().fileExit);
    WindowSession again(root);
    // After File, Exit the store is still empty, so this start shows the licence again and counts
    // 1 call; after a close it counts 0.
    EXPECT_EQ(again.helpCalls.size(), GetParam().fileExit ? 1u : 0u);
    // F1 opens Help on its first page.
    MSG f1{again.Control("txtSelect"), WM_KEYDOWN, VK_F1, 0, 0, {}};
    // The key is handed to PreTranslate directly, since no message loop runs here; true means the
    // key was consumed.
    EXPECT_TRUE(again.w.PreTranslate(f1));
    ASSERT_FALSE(again.helpCalls.empty());
    // The last call is the one to look at: after File, Exit the first call in the list is the
    // licence shown at this start.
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
    // Both folders exist on disk and are stored with their trailing backslash, the form the window
    // is expected to give back.
    TSettings::StoreFolder(record.sourceDir, dir / "from\\");
    TSettings::StoreFolder(record.targetDir, dir / "to\\");
    // Left, top, width and height, not right and bottom: the checks below expect an outer size of
    // 760 by 690.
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
        s.Close();
    }
    const TSettings::Bytes written = record.ToBytes();
    std::optional<std::vector<std::uint8_t>> stored = StoredValue(L"Settings");
    ASSERT_TRUE(stored.has_value());
    // The size must be settled first, because the comparison below takes its length from written
    // and reads stored without a bound of its own.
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
        s.w.OpenSource(dir / "movie.avi");
        EXPECT_EQ(s.Text("txtSelect"), dir / "movie.avi");
        // The suggested slice name is the source's path without its extension: movie.avi gives
        // movie, in the same folder.
        EXPECT_EQ(s.Text("txtSliceName"), dir / "movie");
        EXPECT_EQ(s.Text("lblFileSize"), "File Size  =  10 bytes");
        s.Command(winui::idChecksums);
        // The recovery items have consecutive command ids, so an offset of 2 picks
        // kRecoveryChoices[2], the value expected in the stored options.
        s.Command(winui::idRecoveryCount + 2);
        s.Close();
    }
    const std::vector<std::uint8_t> stored = *StoredValue(L"Settings");
    const std::string folder = dir.path() + "\\";
    // The source folder starts after the 4 reserved bytes, and building the string from a plain
    // pointer stops at its terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data() + 4)), folder);
    // The folder's field runs from byte 4 up to byte 260, and from the terminator on it must be
    // zero, so no leftovers of a longer path are stored.
    EXPECT_TRUE(std::all_of(stored.begin() + 4 + folder.size(), stored.begin() + 260,
                            [](std::uint8_t b) { return b == 0; }));
    std::int32_t left = 0;
    // The window's left edge is stored as 4 bytes at offset 516; 10 is the value given to
    // StoreRecordAt above. It is copied out because the record is held as plain bytes.
    std::memcpy(&left, stored.data() + 516, 4);
    EXPECT_EQ(left, 10);
    StoredOptions options;
    options.checksumFile = false;
    options.recoveryBlocks = kRecoveryChoices[2];
    const std::vector<std::uint8_t> text = *StoredValue(L"Options");
    EXPECT_EQ(ParseStoredOptions(std::string(text.begin(), text.end())), options);
    WindowSession again(root);
    HMENU menu = ::GetMenu(again.w.Handle());
    EXPECT_FALSE(::GetMenuState(menu, winui::idChecksums, MF_BYCOMMAND) & MF_CHECKED);
    // An option that was not touched is still checked after the restart.
    EXPECT_TRUE(::GetMenuState(menu, winui::idJoinScript, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(again.w.LastSourceDir(), folder);
}

// ---- Modes, number fields and keys ---------------------------------------------------------

struct FieldCase {
    const char* radio;
    // The number fields this mode leaves enabled; the test expects the remaining ones to be
    // disabled and empty.
    std::vector<const char*> enabled;
    const char* focused;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.radio;
}

class WinWindowFields : public WinWindowTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(WinWindowFields, AModeEnablesItsFieldsAndEmptiesTheOthers) {
    StoreRecordAt({100, 100, 600, 600});
    WindowSession s(root);
    const std::vector<const char*> all{"txtMaxSize", "txtCount", "txtStartOffset", "txtEndOffset"};
    // Text is typed in two modes first, so that there is something to empty. Count is the mode in
    // force when the case's button is clicked, which makes the rdoCount case a second click on the
    // chosen button.
    s.Click("rdoSingle");
    s.SetText("txtStartOffset", "5");
    s.Click("rdoCount");
    s.SetText("txtCount", "12");
    s.Click(GetParam().radio);
    if (std::string(GetParam().radio) == "rdoCount") {
        EXPECT_EQ(s.Text("txtCount"), "12");
    }
    for (const char* field : all) {
        // The names are compared as strings, since comparing two const char pointers would compare
        // addresses.
        const bool on = std::find_if(GetParam().enabled.begin(), GetParam().enabled.end(),
                                     [&](const char* f) { return std::string(f) == field; }) !=
                        GetParam().enabled.end();
        EXPECT_EQ(s.Enabled(field), on) << field;
        // Every field must be empty, even the enabled ones of a newly chosen mode. The exception
        // is txtCount in the rdoCount case, which was checked above to keep 12.
        if (std::string(field) != "txtCount" || std::string(GetParam().radio) != "rdoCount") {
            EXPECT_EQ(s.Text(field), "") << field;
        }
    }
    EXPECT_EQ(::GetFocus(), s.Control(GetParam().focused));
    // The three states add up to 1 only when exactly one button is checked.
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
    // The letters, the dash and the space are dropped, which leaves 1234, and the backspace still
    // works and takes the 4 away.
    s.Type("txtMaxSize", L"1a2-3 \u00e94\b");
    EXPECT_EQ(s.Text("txtMaxSize"), "123");
    s.Click("rdoCount");
    s.Type("txtCount", L"1234567");
    // The count field holds five digits at most, so the 6 and the 7 are not taken.
    EXPECT_EQ(s.Text("txtCount"), "12345");
    s.Command(winui::idSizePreset + 4);
    // A size preset also changes the mode: Count was chosen before it, and now the maximum size
    // is, filled with 1 GiB in bytes.
    EXPECT_TRUE(s.Checked("rdoMaxSize"));
    EXPECT_EQ(s.Text("txtMaxSize"), "1073741824");
    s.SetText("txtMaxSize", "400");
    Source("source.bin", 1000);
    s.SetText("txtSelect", dir / "source.bin");
    s.SetText("txtSliceName", dir / "part.bin");
    ::SendMessageW(s.Control("txtSliceName"), WM_KEYDOWN, VK_RETURN, 0);
    // 1000 bytes in slices of 400 make 400, 400 and 200, so the third file exists and holds the
    // rest.
    EXPECT_EQ(fs::file_size(dir / "part.003"), 200u);
    EXPECT_EQ(s.w.ReportLines().back(), kCompletedLine);
}

// ---- Dropped files -------------------------------------------------------------------------

HDROP MakeDrop(const std::vector<std::wstring>& paths) {
    // The list has the layout a drop needs: each path ends in its own null, and one more null
    // after the last path ends the list.
    std::wstring list;
    for (const std::wstring& p : paths)
        list += p + L'\0';
    list += L'\0';
    const SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // GHND gives movable, zeroed memory, so the fields of DROPFILES not set below are 0. Movable
    // memory has to be locked to get a pointer to it.
    HGLOBAL memory = ::GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    // The offset in bytes from the start of the structure to the list, which follows it directly.
    drop->pFiles = sizeof(DROPFILES);
    // Marks the paths as wide characters; otherwise they would be read as ANSI text.
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    ::GlobalUnlock(memory);
    // The block is not freed here: by the convention of WM_DROPFILES, the window that receives it
    // releases it with DragFinish.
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
    // Two files are refused as a whole, with one warning, and the first of them is not taken in
    // their place.
    EXPECT_EQ(s.boxes, std::vector<std::string>{std::string("Warning|") + kDropOneFile});
    EXPECT_EQ(s.Text("txtSelect"), "");
    ::SendMessageW(s.w.Handle(), WM_DROPFILES,
                   reinterpret_cast<WPARAM>(MakeDrop({Wide(dir / "a.bin")})), 0);
    EXPECT_EQ(s.Text("txtSelect"), dir / "a.bin");
    EXPECT_EQ(s.Text("txtSliceName"), dir / "a");
    EXPECT_EQ(s.w.LastSourceDir(), dir.path() + "\\");
}

// ---- Layout --------------------------------------------------------------------------------

// The window's own DPI, and screens of 150% and 200% it is moved to (WM_DPICHANGED).
class WinWindowDpi : public WinWindowTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(WinWindowDpi, TheDesignIsScaledToTheDpi) {
    // The stored width and height are zero, so the record gives no usable size and the minimum
    // checked below has to hold regardless.
    StoreRecordAt({0, 0, 0, 0});
    WindowSession s(root);
    // A parameter of 0 stands for the DPI the window already has; no WM_DPICHANGED is sent then.
    UINT dpi = GetParam() ? GetParam() : ::GetDpiForWindow(s.w.Handle());
    // The design is drawn at 120 DPI, so 144 gives a scale of 1.2 and 192 a scale of 1.6.
    const double scale = dpi / 120.0;
    if (GetParam()) {
        const SIZE outer = winui::DesignOuterSize(scale, dpi);
        // WM_DPICHANGED carries a suggested outer rectangle in its lParam, so one of the design's
        // size at the new scale is supplied.
        RECT suggested{0, 0, outer.cx, outer.cy};
        ::SendMessageW(s.w.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                       reinterpret_cast<LPARAM>(&suggested));
    }
    EXPECT_DOUBLE_EQ(s.w.Scale(), scale);
    // Design pixels are scaled and then rounded to the nearest whole: at 144 DPI, 199 becomes
    // 238.8 and so 239.
    auto design = [scale](int pixels) { return std::lround(pixels * scale); };
    RECT field;
    ::GetWindowRect(s.Control("txtMaxSize"), &field);
    ::MapWindowPoints(nullptr, s.w.Handle(), reinterpret_cast<POINT*>(&field), 2);
    // The rectangle was mapped from screen to client coordinates, so the place does not depend on
    // where the window stands or on its frame.
    EXPECT_EQ(field.left, design(199));
    EXPECT_EQ(field.top, design(112));
    EXPECT_EQ(field.right - field.left, design(100));
    EXPECT_EQ(field.bottom - field.top, design(24));
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(s.Control("txtSelect"), WM_GETFONT, 0, 0)),
                 sizeof font, &font);
    // A positive lfHeight is the height of the character cell; a negative one would mean the
    // character height without internal leading.
    EXPECT_EQ(font.lfHeight, design(14));
    // Never below the minimum outer size, 534 x 514 in design pixels.
    RECT outer;
    ::GetWindowRect(s.w.Handle(), &outer);
    EXPECT_GE(outer.right - outer.left, design(534));
    EXPECT_GE(outer.bottom - outer.top, design(514));
    ::SetWindowPos(s.w.Handle(), nullptr, 0, 0, 100, 100, SWP_NOZORDER | SWP_NOMOVE);
    ::GetWindowRect(s.w.Handle(), &outer);
    // Asked for 100 by 100, the window stops exactly at its minimum: at 144 DPI the width is 534
    // times 1.2, 640.8, rounded to 641.
    EXPECT_EQ(outer.right - outer.left, design(534));
    EXPECT_EQ(outer.bottom - outer.top, design(514));
    // The path boxes reach to the browse buttons, and the percent label is centred.
    RECT client, select, label;
    ::GetClientRect(s.w.Handle(), &client);
    ::GetWindowRect(s.Control("txtSelect"), &select);
    ::MapWindowPoints(nullptr, s.w.Handle(), reinterpret_cast<POINT*>(&select), 2);
    // The gap right of the box is 47 design pixels at whatever width the window has, 56 at 144
    // DPI.
    EXPECT_EQ(client.right - select.right, design(514 - 467));
    ::GetWindowRect(s.Control("lblPercentComplete"), &label);
    ::MapWindowPoints(nullptr, s.w.Handle(), reinterpret_cast<POINT*>(&label), 2);
    // The halving drops a remainder, so with an odd amount of spare width the label sits half a
    // pixel left of the centre.
    EXPECT_EQ(label.left, (client.right - (label.right - label.left)) / 2);
}

INSTANTIATE_TEST_SUITE_P(Screens, WinWindowDpi, ::testing::Values(0u, 144u, 192u));

// The keyboard goes through the controls in the design's order; disabled fields and the
// report are passed over, and the mode buttons are one stop, at the checked one, as in any
// group of radio buttons.
TEST_F(WinWindowTest, TheTabOrderIsTheDesigns) {
    StoreRecordAt({100, 100, 600, 600});
    WindowSession s(root);
    // Single has two number fields, so the order between them is covered too, while txtMaxSize and
    // txtCount are disabled and must not appear.
    s.Click("rdoSingle");
    // The first control is repeated at the end to check that Tab wraps round from the last one.
    const std::vector<std::string> expected{"txtSelect",    "btnSelect",      "btnSizePresets",
                                            "rdoSingle",    "txtStartOffset", "txtEndOffset",
                                            "txtSliceName", "btnTarget",      "btnSlice",
                                            "btnExit",      "txtSelect"};
    std::vector<std::string> order{"txtSelect"};
    HWND at = s.Control("txtSelect");
    for (std::size_t i = 1; i < expected.size(); ++i) {
        // FALSE asks for the next control, not the previous one. Each step starts from the control
        // just found, so one wrong stop also shifts those after it.
        at = ::GetNextDlgTabItem(s.w.Handle(), at, FALSE);
        // A stop at a control outside the expected list stays "?", which makes the comparison fail
        // and shows the position.
        std::string name = "?";
        for (const std::string& each : expected)
            if (s.Control(each) == at) name = each;
        order.push_back(name);
    }
    EXPECT_EQ(order, expected);
}

} // namespace

} // namespace parvex::test
