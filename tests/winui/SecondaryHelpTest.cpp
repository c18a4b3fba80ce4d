// The help window driven from inside its modal loop: which text it opens on, the toggle, and
// each way it closes.
#include "SecondaryDriver.h"

#include "HelpTexts.h"

#include <gtest/gtest.h>

namespace parvex::winui {
namespace {

using test::Click;
using test::TextOf;

enum class CloseBy { CloseButton, Enter, Escape, CloseBox };

struct HelpCase {
    const char* name;
    bool licenceFirst;
    CloseBy closeBy;
};

// What the hook saw, for the test body to check once the window is gone.
struct Seen {
    std::wstring caption;
    std::wstring firstText, firstToggle;
    std::wstring pressedText, pressedToggle;
    std::wstring againText, againToggle;
    CloseBy closeBy = CloseBy::CloseButton;
    UINT_PTR guard = 0;
} seen;

std::wstring WithCrLf(const char* text) {
    std::wstring out;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') out += L'\r';
        out += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    }
    return out;
}

void DriveHelp(HWND window) {
    seen.caption = TextOf(window);
    seen.firstText = TextOf(window, idMmoHelp);
    seen.firstToggle = TextOf(window, idBtnLicense);
    Click(window, idBtnLicense);
    seen.pressedText = TextOf(window, idMmoHelp);
    seen.pressedToggle = TextOf(window, idBtnLicense);
    Click(window, idBtnLicense);
    seen.againText = TextOf(window, idMmoHelp);
    seen.againToggle = TextOf(window, idBtnLicense);
    seen.guard = test::CloseLaterIfStillOpen(window);
    switch (seen.closeBy) {
    case CloseBy::CloseButton:
        Click(window, idBtnClose);
        break;
    case CloseBy::Enter:
        // In the memo, which has the focus: the default button takes it.
        test::PostKey(GetDlgItem(window, idMmoHelp), VK_RETURN);
        break;
    case CloseBy::Escape:
        test::PostKey(GetDlgItem(window, idMmoHelp), VK_ESCAPE);
        break;
    case CloseBy::CloseBox:
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
}

class HelpWindowTest : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpWindowTest, OpensOnItsPageTogglesAndCloses) {
    const HelpCase& c = GetParam();
    seen = Seen{};
    seen.closeBy = c.closeBy;
    SetModalShownHook(DriveHelp);
    ShowHelpWindow(nullptr, c.licenceFirst);
    SetModalShownHook(nullptr);
    KillTimer(nullptr, seen.guard);

    const std::wstring help = WithCrLf(kHelpText);
    const std::wstring licence = WithCrLf(kLicenseText);
    EXPECT_EQ(seen.caption, L"Parvex");
    EXPECT_EQ(seen.firstText, c.licenceFirst ? licence : help);
    EXPECT_EQ(seen.firstToggle, c.licenceFirst ? L"Help" : L"License");
    EXPECT_EQ(seen.pressedText, c.licenceFirst ? help : licence);
    EXPECT_EQ(seen.pressedToggle, c.licenceFirst ? L"License" : L"Help");
    EXPECT_EQ(seen.againText, seen.firstText);
    EXPECT_EQ(seen.againToggle, seen.firstToggle);
    EXPECT_EQ(test::ThreadWindowOfClass(L"TfrmHelp"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HelpWindowTest,
    ::testing::Values(HelpCase{"MenuCloseButton", false, CloseBy::CloseButton},
                      HelpCase{"FirstStartCloseButton", true, CloseBy::CloseButton},
                      HelpCase{"MenuEnter", false, CloseBy::Enter},
                      HelpCase{"FirstStartEscape", true, CloseBy::Escape},
                      HelpCase{"MenuCloseBox", false, CloseBy::CloseBox}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

// The texts the window shows are the program's own: the passages every help text must hold.
TEST(HelpTexts, HoldTheQuotedPassages) {
    const std::string help = kHelpText;
    for (const char* passage :
         {"Parvex Help", "Usage:", "File selected for slicing:", "Select the slice mode:",
          "Name for Slice(s):", "Installation:",
          "The selected file will only be read to make the slices and will not be altered in "
          "any way.",
          "(The last slice file may be smaller).",
          "(The size of the slice files may vary by one byte).",
          "The Cancel button can be clicked or the ESC key pressed to cancel the process.",
          "The slice report pane displays information about the slice operation."})
        EXPECT_NE(help.find(passage), std::string::npos) << passage;
}

} // namespace
} // namespace parvex::winui
