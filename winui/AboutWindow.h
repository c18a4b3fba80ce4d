#pragma once

#include "SecondaryCommon.h"

namespace parvex::winui {

// The About box: the program's name, version, copyright line and the maker's web address,
// which a click opens in the user's browser. Created for one modal showing.
class TAboutBox {
  public:
    explicit TAboutBox(HWND owner);
    TAboutBox(const TAboutBox&) = delete;
    TAboutBox& operator=(const TAboutBox&) = delete;

    void lblWebLinkClick();
    void ShowModal();

  private:
    static LRESULT CALLBACK WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void BuildControls();
    void MakeFonts();
    void Layout();
    void Paint();
    RECT DesignRect(int left, int top, int width, int height) const;

    HWND owner_;
    HWND AboutBox = nullptr;
    HWND lblProductName = nullptr;
    HWND lblVersion = nullptr;
    HWND lblCopyright = nullptr;
    HWND lblWebLink = nullptr;
    HWND OKButton = nullptr;
    Font font_;
    Font nameFont_;
    Font linkFont_;
    int dpi_ = USER_DEFAULT_SCREEN_DPI;
    bool done_ = false;
    WindowHost host_;
};

} // namespace parvex::winui
