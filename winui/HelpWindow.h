#pragma once

#include "SecondaryCommon.h"

#include <cstdint>

namespace parvex::winui {

// The help window: the help text or the licence text in a read-only memo, a toggle between
// them and Close. Created for one modal showing.
class TfrmHelp {
  public:
    TfrmHelp(HWND owner, std::uint8_t showLicense);
    TfrmHelp(const TfrmHelp&) = delete;
    TfrmHelp& operator=(const TfrmHelp&) = delete;

    // 1 shows the licence text, any other value the help text.
    void ShowText(std::uint8_t selector);
    void FormShow();
    void btnLicenseClick();
    void btnCloseClick();
    void ShowModal();

    // 1 while the licence text is shown.
    std::uint8_t showLicense = 0;

  private:
    static LRESULT CALLBACK WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void BuildControls();
    void Layout();

    HWND owner_;
    HWND frmHelp = nullptr;
    HWND mmoHelp = nullptr;
    HWND btnLicense = nullptr;
    HWND btnClose = nullptr;
    Font font_;
    int dpi_ = USER_DEFAULT_SCREEN_DPI;
    bool done_ = false;
};

} // namespace parvex::winui
