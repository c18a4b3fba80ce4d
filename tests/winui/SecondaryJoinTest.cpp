// The join window over the engine's join job, driven with window messages: a set the slice
// job wrote (checksums and recovery files) joined, verified, rebuilt after a slice was lost
// and written back, its owner told of each run, a start refused while the owner runs; the
// summary line, cancel and Escape.
// The engine's and the tests' own headers come before the system's, whose macros would take
// the names of Host's members.
#include "FakeHost.h"
#include "PrepareJob.h"
#include "SliceWriter.h"
#include "TempDir.h"

#include "SecondaryDriver.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace parvex::winui {
namespace {

using test::Click;
using test::TextOf;

std::vector<std::string> boxes;

int RecordBox(const std::string& text, const std::string& caption, bool yesNo) {
    boxes.push_back(caption + "|" + text);
    return yesNo ? mrNo : mrOk;
}

struct NoReceiver : MessageTarget {
    std::intptr_t HandleMessage(std::uint32_t, std::intptr_t, std::intptr_t) override { return 0; }
};

std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines(1);
    for (wchar_t c : text) {
        if (c == L'\r') continue;
        if (c == L'\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

bool Has(const std::vector<std::wstring>& lines, const std::wstring& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Five slices of part, with a checksum file, a join script and recovery files for one lost
// slice, cut by the engine's slice job from a source in a folder of its own, so that the
// joined file, which takes the source's name beside the slices, is a new file.
class JoinWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(Folder() / "in");
        source = (Folder() / "in" / "source.bin").string();
        test::WriteFile(source, test::PatternBytes(5 * 300000 + 7));
        JobInputTexts texts;
        texts.mode = jmCount;
        texts.source = source;
        texts.count = "5";
        texts.sliceName = Path("part");
        WriteOptions options;
        options.checksumFile = true;
        options.joinScript = true;
        options.recoveryBlocks = 1;
        SliceJob job;
        NoReceiver receiver;
        test::FakeHost host;
        PrepareJob(job, texts, &receiver, host, options);
        const volatile bool cancel = false;
        WriteSlices(job, &cancel, host, options);
        FreeTargets(job.targets);
        ASSERT_TRUE(test::Exists(Path("part.par2")));
        boxes.clear();
        SetMessageBoxHook(RecordBox);
    }
    void TearDown() override {
        if (HWND window = JoinWindowHandle()) DestroyWindow(window);
        SetMessageBoxHook(nullptr);
    }

    std::filesystem::path Folder() const { return std::filesystem::path(dir.path()); }
    std::string Path(const std::string& name) const { return (Folder() / name).string(); }
    std::wstring WPath(const std::string& name) const { return (Folder() / name).wstring(); }
    HWND Open(JoinMode mode, const std::string& setFile = "part.001", HWND owner = nullptr) {
        ShowJoinWindow(owner, WPath(setFile), mode);
        return JoinWindowHandle();
    }
    std::vector<std::wstring> Report() const {
        return Lines(TextOf(JoinWindowHandle(), idTxtJoinStats));
    }

    test::TempDir dir;
    std::string source;
};

TEST_F(JoinWindowTest, ShowsTheSummaryAndTheNameTheSetGives) {
    HWND join = Open(JoinMode::Join, "part.sha256");
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(TextOf(join), L"Join slices");
    EXPECT_EQ(TextOf(join, idLblSetInfo), L"5 slices, 1,500,007 bytes, checked with part.sha256");
    EXPECT_EQ(TextOf(join, idTxtJoinedFile), WPath("source.bin"));
    EXPECT_EQ(TextOf(join, idBtnJoinExit), L"Exit");
    // Another set's file typed in: its line replaces the first, the name given stays theirs.
    SetWindowTextW(GetDlgItem(join, idTxtJoinedFile), L"mine.bin");
    std::filesystem::remove(Path("part.003"));
    // Typed, then left with Tab: the set is looked up as the focus leaves the field.
    HWND setField = GetDlgItem(join, idTxtSetFile);
    SetFocus(setField);
    SetWindowTextW(setField, WPath("part.001").c_str());
    EXPECT_EQ(TextOf(join, idLblSetInfo), L"");
    test::PostKey(setField, VK_TAB);
    test::PumpAll();
    EXPECT_NE(GetFocus(), setField);
    EXPECT_EQ(TextOf(join, idLblSetInfo).substr(0, 9), L"5 slices,");
    EXPECT_NE(TextOf(join, idLblSetInfo).find(L"Lost: part.003 (missing)."), std::wstring::npos);
    EXPECT_EQ(TextOf(join, idTxtJoinedFile), L"mine.bin");
}

enum class Press { Go, GoWritingBack, Repair };

struct RunCase {
    const char* name;
    JoinMode mode;
    bool loseSlice;
    Press press;
    std::vector<std::wstring> reportHas;
    bool joined;     // source.bin beside the slices, equal to the source
    bool sliceThere; // part.002 there and whole after the run
};

class JoinWindowRunTest : public JoinWindowTest, public ::testing::WithParamInterface<RunCase> {};

// The owner the join window tells of its runs: what it was told, and whether the window's
// GO was live as it was told.
std::vector<std::pair<WPARAM, bool>> ownerTold;

LRESULT CALLBACK RecordRunChanged(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR) {
    if (msg == WM_JOIN_RUN_CHANGED)
        ownerTold.emplace_back(wParam, IsWindowEnabled(GetDlgItem(JoinWindowHandle(), idBtnJoin)));
    return DefSubclassProc(window, msg, wParam, lParam);
}

TEST_P(JoinWindowRunTest, RunsTheEngineJob) {
    const RunCase& c = GetParam();
    const std::string slice = test::ReadFile(Path("part.002"));
    if (c.loseSlice) std::filesystem::remove(Path("part.002"));
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    SetWindowSubclass(owner, RecordRunChanged, 1, 0);
    ownerTold.clear();
    HWND join = Open(c.mode, "part.001", owner);
    ASSERT_NE(join, nullptr);
    if (c.press == Press::GoWritingBack)
        SendMessageW(GetDlgItem(join, idChkRepair), BM_SETCHECK, BST_CHECKED, 0);
    const int button = c.press == Press::Repair ? idBtnRepair : idBtnJoin;
    // While the owner runs a job of its own, the buttons are grey and a press starts nothing.
    AllowJoinStart(false);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(join, button)));
    SendMessageW(join, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    EXPECT_EQ(Report(), std::vector<std::wstring>{L""});
    EXPECT_TRUE(ownerTold.empty());
    AllowJoinStart(true);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(join, button)));
    Click(join, button);

    EXPECT_EQ(ownerTold, (std::vector<std::pair<WPARAM, bool>>{{TRUE, false}, {FALSE, true}}));
    EXPECT_EQ(boxes, std::vector<std::string>{});
    const std::vector<std::wstring> report = Report();
    for (const std::wstring& line : c.reportHas)
        EXPECT_TRUE(Has(report, line)) << test::TextOf(join, idTxtJoinStats).size() << " "
                                       << std::string(line.begin(), line.end());
    EXPECT_EQ(test::Exists(Path("source.bin")), c.joined);
    if (c.joined) {
        EXPECT_TRUE(test::ReadFile(Path("source.bin")) == test::ReadFile(source));
    }
    EXPECT_EQ(test::Exists(Path("part.002")), c.sliceThere);
    if (c.sliceThere) {
        EXPECT_TRUE(test::ReadFile(Path("part.002")) == slice);
    }
    EXPECT_EQ(TextOf(join, idLblJoinPercent).substr(0, 4), L"100%");
    EXPECT_EQ(SendMessageW(GetDlgItem(join, idJoinProgBar), PBM_GETPOS, 0, 0), 1000);
    EXPECT_EQ(TextOf(join), c.mode == JoinMode::Verify ? L"Verify slices" : L"Join slices");
    EXPECT_EQ(TextOf(join, idBtnJoinExit), L"Exit");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(join, idBtnJoin)));
    DestroyWindow(join);
    DestroyWindow(owner);
}

const std::wstring kJoinedOk =
    L"File joining completed successfully; the content matches the checksum file.";

INSTANTIATE_TEST_SUITE_P(
    Sets, JoinWindowRunTest,
    ::testing::Values(RunCase{"JoinIntact",
                              JoinMode::Join,
                              false,
                              Press::Go,
                              {L"File joined from slices:", kJoinedOk},
                              true,
                              true},
                      RunCase{"VerifyIntact",
                              JoinMode::Verify,
                              false,
                              Press::Go,
                              {L"Slices verified:", L"Verification completed: every slice is OK."},
                              false,
                              true},
                      RunCase{"JoinRebuildsTheLostSlice",
                              JoinMode::Join,
                              true,
                              Press::Go,
                              {kJoinedOk, L"Rebuilt from the recovery files: part.002."},
                              true,
                              false},
                      RunCase{"JoinWritesTheRebuiltSliceBack",
                              JoinMode::Join,
                              true,
                              Press::GoWritingBack,
                              {kJoinedOk, L"Rebuilt and written back: part.002."},
                              true,
                              true},
                      RunCase{"RepairWritesItBackAndJoinsNothing",
                              JoinMode::Verify,
                              true,
                              Press::Repair,
                              {L"Rebuilt and written back: part.002."},
                              false,
                              true}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// Escape during a run, from the queue the run pumps, cancels it and leaves no file behind;
// Escape with the window idle closes it.
TEST_F(JoinWindowTest, EscapeCancelsARunThenCloses) {
    HWND join = Open(JoinMode::Join);
    ASSERT_NE(join, nullptr);
    test::PostKey(GetDlgItem(join, idBtnJoinExit), VK_ESCAPE);
    Click(join, idBtnJoin);
    EXPECT_EQ(Report(), (std::vector<std::wstring>{L"", L"*** File joining was canceled. ***"}));
    EXPECT_FALSE(test::Exists(Path("source.bin")));
    EXPECT_EQ(TextOf(join, idBtnJoinExit), L"Exit");

    test::PostKey(GetDlgItem(join, idTxtSetFile), VK_ESCAPE);
    test::PumpAll();
    EXPECT_EQ(JoinWindowHandle(), nullptr);
    EXPECT_FALSE(IsWindow(join));
}

RECT PlaceOf(HWND join, int id) {
    RECT rect;
    GetWindowRect(GetDlgItem(join, id), &rect);
    MapWindowPoints(nullptr, join, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// A check writes nothing back: its hidden check box leaves no gap, the report takes its row.
TEST_F(JoinWindowTest, ACheckGivesTheCheckBoxRowToTheReport) {
    HWND join = Open(JoinMode::Join);
    ASSERT_NE(join, nullptr);
    const RECT box = PlaceOf(join, idChkRepair);
    const RECT joinReport = PlaceOf(join, idGbxJoinReport);
    EXPECT_GE(PlaceOf(join, idBtnJoin).top, box.bottom);
    Open(JoinMode::Verify);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(join, idChkRepair)));
    EXPECT_LT(PlaceOf(join, idBtnJoin).top, box.bottom);
    const RECT verifyReport = PlaceOf(join, idGbxJoinReport);
    EXPECT_EQ(verifyReport.bottom, joinReport.bottom);
    EXPECT_GT(verifyReport.bottom - verifyReport.top, joinReport.bottom - joinReport.top);
}

// Ctrl+W closes the window as it closes a document window.
TEST_F(JoinWindowTest, CtrlWCloses) {
    HWND join = Open(JoinMode::Verify);
    ASSERT_NE(join, nullptr);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE control = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    test::PostKey(GetDlgItem(join, idTxtSetFile), 'W');
    test::PumpAll();
    keys[VK_CONTROL] = control;
    SetKeyboardState(keys);
    EXPECT_EQ(JoinWindowHandle(), nullptr);
}

// The set's file dropped on the window takes the place of the one in the field.
TEST_F(JoinWindowTest, TakesADroppedSetFile) {
    HWND join = Open(JoinMode::Join, "part.bat");
    const std::wstring dropped = WPath("part.sh");
    const std::size_t bytes = sizeof(DROPFILES) + (dropped.size() + 2) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::copy(dropped.begin(), dropped.end(),
              reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES)));
    GlobalUnlock(memory);
    SendMessageW(join, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    EXPECT_EQ(TextOf(join, idTxtSetFile), dropped);
    EXPECT_EQ(TextOf(join, idLblSetInfo).substr(0, 9), L"5 slices,");
}

} // namespace
} // namespace parvex::winui
