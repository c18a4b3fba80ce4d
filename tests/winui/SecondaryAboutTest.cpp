// The About box driven from inside its modal loop: its texts, and each way it closes.
#include "SecondaryDriver.h"

#include "AboutTexts.h"

#include <gtest/gtest.h>

namespace parvex::winui {
namespace {

using test::TextOf;

enum class CloseBy { OKButton, Enter, Escape, CloseBox };

// What the hook read from the box, and the way it is told to close it. It is a global because the
// hook is a plain function that gets only the window.
struct Seen {
    std::wstring caption, name, version, copyright, link, ok;
    bool fixedFrame = false;
    CloseBy closeBy = CloseBy::OKButton;
    // Timer that closes a box still open after the driven action; its id is kept so that the test
    // can stop it.
    UINT_PTR guard = 0;
} seen;

// Runs while ShowAboutWindow is still in its modal loop, so the texts are read before any closing
// is set off.
void DriveAbout(HWND window) {
    seen.caption = TextOf(window);
    seen.name = TextOf(window, idLblProductName);
    seen.version = TextOf(window, idLblVersion);
    seen.copyright = TextOf(window, idLblCopyright);
    seen.link = TextOf(window, idLblWebLink);
    seen.ok = TextOf(window, idOKButton);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    // True when the frame can be neither resized, minimised nor maximised.
    seen.fixedFrame = !(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    // Set before the closing action: if that has no effect, the timer ends the modal loop and the
    // test does not hang.
    seen.guard = test::CloseLaterIfStillOpen(window);
    switch (seen.closeBy) {
    case CloseBy::OKButton:
        test::Click(window, idOKButton);
        break;
    case CloseBy::Enter:
        test::PostKey(GetDlgItem(window, idOKButton), VK_RETURN);
        break;
    case CloseBy::Escape:
        test::PostKey(GetDlgItem(window, idOKButton), VK_ESCAPE);
        break;
    case CloseBy::CloseBox:
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
}

struct AboutCase {
    const char* name;
    CloseBy closeBy;
};

class AboutBoxTest : public ::testing::TestWithParam<AboutCase> {};

// Each opening shows the same texts, the version among them.
TEST_P(AboutBoxTest, ShowsItsTextsAndCloses) {
    // Clears what the previous case read, so that old texts cannot satisfy the checks.
    seen = Seen{};
    seen.closeBy = GetParam().closeBy;
    SetModalShownHook(DriveAbout);
    // Returns only once the box is closed, so the hook must be in place beforehand.
    ShowAboutWindow(nullptr);
    SetModalShownHook(nullptr);
    // The timer belongs to no window, hence the null handle; left running, it could fire during a
    // later case.
    KillTimer(nullptr, seen.guard);

    EXPECT_EQ(seen.caption, L"About");
    EXPECT_EQ(seen.name, L"Parvex");
    EXPECT_EQ(seen.version, L"Version 1.0.0.1");
    EXPECT_EQ(seen.copyright, L"Copyright \u00A9 2026 Morrowfen");
    EXPECT_EQ(seen.link, L"https://www.morrowfen.example/parvex");
    EXPECT_EQ(seen.ok, L"OK");
    EXPECT_TRUE(seen.fixedFrame);
    // The window must be destroyed, not just hidden.
    EXPECT_EQ(test::ThreadWindowOfClass(L"TAboutBox"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Closing, AboutBoxTest,
                         ::testing::Values(AboutCase{"OKButton", CloseBy::OKButton},
                                           AboutCase{"Enter", CloseBy::Enter},
                                           AboutCase{"Escape", CloseBy::Escape},
                                           AboutCase{"CloseBox", CloseBy::CloseBox}),
                         [](const ::testing::TestParamInfo<AboutCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace parvex::winui
