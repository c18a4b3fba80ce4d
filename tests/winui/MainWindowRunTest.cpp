// The Windows window's runs, driven in-process with window messages: a run in each mode, with
// the join window's start held while it goes and a check of the set it made holding this
// window's, a cancel by ESC with the clean-up question answered both ways, the close refused
// during a run, and the error box of bad input.
#include "Cleanup.h"
#include "ParamName.h"
#include "Report.h"
#include "WindowFixture.h"
#include "WindowTexts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <tuple>
#include <utility>

namespace parvex::test {

namespace {

std::vector<std::string> joinBoxes;

int RecordJoinBox(const std::string& text, const std::string& caption, bool yesNo) {
    joinBoxes.push_back(caption + "|" + text);
    return yesNo ? mrNo : mrOk;
}

// What the main window showed once it had been told of a join run's start or end.
struct JoinRunSeen {
    bool running;
    bool busy;
    bool goEnabled;
    bool joinEnabled;
    bool verifyEnabled;
    std::size_t reportLines;
    int quits;
};

bool operator==(const JoinRunSeen& a, const JoinRunSeen& b) {
    return a.running == b.running && a.busy == b.busy && a.goEnabled == b.goEnabled &&
           a.joinEnabled == b.joinEnabled && a.verifyEnabled == b.verifyEnabled &&
           a.reportLines == b.reportLines && a.quits == b.quits;
}

void PrintTo(const JoinRunSeen& seen, std::ostream* os) {
    *os << "{running " << seen.running << ", busy " << seen.busy << ", GO " << seen.goEnabled
        << ", Join " << seen.joinEnabled << ", Verify " << seen.verifyEnabled << ", "
        << seen.reportLines << " report lines, " << seen.quits << " quits}";
}

std::string SliceOf(const std::string& bytes, std::size_t at, std::size_t size) {
    return bytes.substr(at, size);
}

// ---- A run in each mode -----------------------------------------------------------------

struct ModeCase {
    const char* name;
    const char* radio;
    std::vector<std::pair<const char*, const char*>> fields;
    std::size_t sourceSize;
    const char* sliceName;
    // Each slice file with its offset and size in the source.
    std::vector<std::tuple<const char*, std::size_t, std::size_t>> slices;
    bool batchFile;
    const char* finalPercent;
    // What File, Join offers afterwards: the set's first slice, none for a single slice.
    const char* joinFile;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class WinWindowModes : public WinWindowTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(WinWindowModes, RunsToTheEndWithItsReportAndFiles) {
    const ModeCase& c = GetParam();
    StoreRecordAt({100, 100, 600, 600});
    WindowSession s(root);
    const std::string source = Source("source.bin", c.sourceSize);
    s.SetText("txtSelect", dir / "source.bin");
    s.Click(c.radio);
    for (const auto& [field, text] : c.fields)
        s.SetText(field, text);
    s.SetText("txtSliceName", dir / c.sliceName);
    // ESC while idle is forgotten when the run starts.
    ::SendMessageW(s.Control("txtSelect"), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(s.w.CancelRequested());
    std::vector<std::string> titles;
    // The join window opened while the run goes greys its GO and refuses a start, as do the
    // main window's Join and Verify items.
    winui::SetMessageBoxHook(RecordJoinBox);
    joinBoxes.clear();
    HWND join = nullptr;
    bool joinGoDuring = true, joinItemDuring = true, verifyItemDuring = true;
    s.w.afterProgress = [&](std::intptr_t) {
        titles.push_back(s.Text("btnExit"));
        if (join) return;
        winui::ShowJoinWindow(s.w.Handle(), std::wstring(), winui::JoinMode::Join);
        join = winui::JoinWindowHandle();
        joinGoDuring = ::IsWindowEnabled(::GetDlgItem(join, winui::idBtnJoin));
        joinItemDuring = s.MenuEnabled(winui::idJoin1);
        verifyItemDuring = s.MenuEnabled(winui::idVerify1);
        // Started, it would ask for a file of the set.
        ::SendMessageW(join, WM_COMMAND, MAKEWPARAM(winui::idBtnJoin, BN_CLICKED), 0);
    };
    s.Click("btnSlice");

    ASSERT_NE(join, nullptr);
    EXPECT_FALSE(joinGoDuring);
    EXPECT_FALSE(joinItemDuring);
    EXPECT_FALSE(verifyItemDuring);
    EXPECT_EQ(joinBoxes, std::vector<std::string>{});
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(join, winui::idBtnJoin)));
    EXPECT_TRUE(s.MenuEnabled(winui::idJoin1));
    EXPECT_TRUE(s.MenuEnabled(winui::idVerify1));
    EXPECT_EQ(s.boxes, std::vector<std::string>{});
    for (const auto& [file, at, size] : c.slices)
        EXPECT_EQ(ReadFile(dir / file), SliceOf(source, at, size)) << file;
    EXPECT_EQ(fs::exists(dir / "part.bat"), c.batchFile);
    const auto& lines = s.w.ReportLines();
    ASSERT_GE(lines.size(), 2u + c.slices.size());
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(), kCompletedLine);
    EXPECT_EQ(winui::Utf8(winui::WindowText(s.Control("txtStats"))).find(kCompletedLine) !=
                  std::string::npos,
              true);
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
    EXPECT_EQ(winui::WindowTextUtf8(s.w.Handle()), "Parvex");
    s.Command(winui::idJoin1);
    s.Command(winui::idVerify1);
    const std::string offered = *c.joinFile ? dir / c.joinFile : std::string();
    EXPECT_EQ(s.joinCalls, (std::vector<std::string>{offered, offered}));
    EXPECT_EQ(s.joinModes,
              (std::vector<winui::JoinMode>{winui::JoinMode::Join, winui::JoinMode::Verify}));

    // A check of the set in the join window holds the main window's GO, Join and Verify; a
    // run asked for meanwhile starts nothing, and File, Exit ends the program once it is over.
    if (*c.joinFile) {
        std::vector<JoinRunSeen> seen;
        auto watch = [&](UINT msg, WPARAM wParam) {
            if (msg != winui::WM_JOIN_RUN_CHANGED) return;
            if (wParam) {
                s.Command(winui::idBtnSlice);
                s.Command(winui::idExit1);
            }
            seen.push_back({wParam != 0, s.w.Busy(), s.Enabled("btnSlice"),
                            s.MenuEnabled(winui::idJoin1), s.MenuEnabled(winui::idVerify1),
                            s.w.ReportLines().size(), s.quits});
        };
        using Watch = decltype(watch);
        const SUBCLASSPROC proc = [](HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR data) -> LRESULT {
            const LRESULT result = ::DefSubclassProc(window, msg, wParam, lParam);
            (*reinterpret_cast<Watch*>(data))(msg, wParam);
            return result;
        };
        ::SetWindowSubclass(s.w.Handle(), proc, 1, reinterpret_cast<DWORD_PTR>(&watch));
        const std::size_t lines = s.w.ReportLines().size();
        winui::ShowJoinWindow(s.w.Handle(), winui::Wide(offered), winui::JoinMode::Verify);
        ::SendMessageW(join, WM_COMMAND, MAKEWPARAM(winui::idBtnJoin, BN_CLICKED), 0);
        ::RemoveWindowSubclass(s.w.Handle(), proc, 1);
        EXPECT_EQ(seen, (std::vector<JoinRunSeen>{{true, true, false, false, false, lines, 0},
                                                  {false, false, true, true, true, lines, 1}}));
        EXPECT_EQ(s.w.ReportLines().back(), kCompletedLine);
    }
    ::DestroyWindow(join);
    winui::SetMessageBoxHook(nullptr);
}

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
    Source("source.bin", 1200);
    s.SetText("txtSelect", dir / "source.bin");
    s.Click("rdoCount");
    s.SetText("txtCount", "1200");
    s.SetText("txtSliceName", dir / "part.bin");
    s.Click("btnSlice");
    const auto& lines = s.w.ReportLines();
    ASSERT_EQ(lines.back(), kCompletedLine);
    EXPECT_EQ(lines[lines.size() - 3], "       part.1200             1");
    std::string joined;
    for (const std::string& line : lines)
        joined += (joined.empty() ? "" : "\r\n") + line;
    EXPECT_GT(joined.size(), 32767u);
    const std::string shown = winui::Utf8(winui::WindowText(s.Control("txtStats")));
    const auto differ = std::mismatch(shown.begin(), shown.end(), joined.begin(), joined.end());
    EXPECT_TRUE(shown == joined) << shown.size() << " characters shown, " << joined.size()
                                 << " in the lines; first difference at "
                                 << (differ.first - shown.begin()) << ": "
                                 << shown.substr(differ.first - shown.begin(), 40);
}

// ---- Cancel by ESC, and the clean-up question --------------------------------------------

struct CancelCase {
    const char* name;
    int answer;
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class WinWindowCancel : public WinWindowTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(WinWindowCancel, EscStopsTheRunAndOffersTheCleanUp) {
    StoreRecordAt({100, 100, 600, 600});
    WindowSession s(root);
    Source("source.bin", std::size_t{7} * kMiB);
    s.SetText("txtSelect", dir / "source.bin");
    s.SetText("txtMaxSize", std::to_string(3 * kMiB));
    s.SetText("txtSliceName", dir / "part.bin");
    s.answers.push_back(GetParam().answer);
    // Posted to the control with the focus after the first chunk, as the keyboard would,
    // so that the run's own message pump delivers the key.
    HWND focused = nullptr;
    s.w.afterProgress = [&](std::intptr_t wParam) {
        if (wParam != 0 || focused) return;
        focused = ::GetFocus();
        ::PostMessageW(focused, WM_KEYDOWN, VK_ESCAPE, 0);
    };
    s.Click("btnSlice");

    EXPECT_EQ(focused, s.Control("btnExit"));
    EXPECT_EQ(s.w.ReportLines(), (std::vector<std::string>{"", kCanceledLine}));
    ASSERT_GE(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0], std::string(kCleanupCaption) + "|" + kCleanupQuestion);
    const bool kept = GetParam().answer == mrNo;
    EXPECT_EQ(fs::exists(dir / "part.001"), kept);
    EXPECT_FALSE(fs::exists(dir / "part.003"));
    EXPECT_EQ(fs::exists(dir / "part.bat"), kept);
    // Kept, the incomplete first slice and the batch file are named in a warning.
    ASSERT_EQ(s.boxes.size(), kept ? 2u : 1u);
    if (kept) {
        EXPECT_EQ(s.boxes[1].rfind("Warning|", 0), 0u) << s.boxes[1];
    }
    EXPECT_EQ(s.Text("btnExit"), "Exit");
    EXPECT_FALSE(s.w.Busy());
    EXPECT_EQ(s.w.Job().targets, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, WinWindowCancel,
                         ::testing::Values(CancelCase{"Yes", mrYes}, CancelCase{"No", mrNo}),
                         PrintedName());

// ---- Closing during a run -----------------------------------------------------------------

TEST_F(WinWindowTest, CloseDuringARunIsRefusedAndTheRunGoesOn) {
    StoreRecordAt({100, 100, 600, 600});
    auto s = std::make_unique<WindowSession>(root);
    Source("source.bin", std::size_t{3} * kMiB);
    s->SetText("txtSelect", dir / "source.bin");
    s->SetText("txtMaxSize", std::to_string(kMiB));
    s->SetText("txtSliceName", dir / "part.bin");
    std::string statusText, title;
    const auto before = StoredValue(L"Settings");
    std::optional<std::vector<std::uint8_t>> afterRefused;
    s->w.afterProgress = [&](std::intptr_t wParam) {
        if (wParam != 0 || !statusText.empty()) return;
        s->Close();
        afterRefused = StoredValue(L"Settings");
        wchar_t text[256] = {};
        ::SendMessageW(s->Control("StatusBar"), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
        statusText = winui::Utf8(text);
        title = winui::WindowTextUtf8(s->w.Handle());
    };
    s->Click("btnSlice");

    EXPECT_EQ(statusText, kCloseRefusedText);
    EXPECT_EQ(title, "33% \u2014 Parvex");
    EXPECT_EQ(s->w.ReportLines().back(), kCompletedLine);
    EXPECT_TRUE(::IsWindow(s->w.Handle()));
    EXPECT_EQ(afterRefused, before);
    // Idle again, the Exit button closes the window and the settings are saved.
    s->Click("btnExit");
    EXPECT_EQ(s->w.Handle(), nullptr);
    EXPECT_EQ(s->quits, 1);
    EXPECT_EQ(StoredValue(L"Settings")->size(), TSettings::kSize);
}

// ---- Job errors ----------------------------------------------------------------------------

TEST_F(WinWindowTest, AnInputErrorIsShownAndAsksNoCleanUp) {
    StoreRecordAt({100, 100, 600, 600});
    WindowSession s(root);
    s.Click("btnSlice");
    Source("source.bin", 10);
    s.SetText("txtSelect", dir / "source.bin");
    s.SetText("txtSliceName", dir / "part.bin");
    s.Click("btnSlice");
    EXPECT_EQ(s.boxes, (std::vector<std::string>{"Error|A file must be selected for slicing.",
                                                 "Error|Invalid maximum size value."}));
    EXPECT_TRUE(s.w.ReportLines().empty());
    EXPECT_EQ(s.Text("btnExit"), "Exit");
}

} // namespace

} // namespace parvex::test
