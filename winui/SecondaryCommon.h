#pragma once

// The engine's port comes before <windows.h>: its WM_APP constant, and its MessageBox and
// SendMessage, would otherwise be taken by the system's macros of the same names.
#include "Host.h"

#include "Secondary.h"
#include "WideText.h"

#include <commctrl.h>

#undef MessageBox
#undef SendMessage

#include <string>

namespace parvex::winui {

// What Help, About and the join window share: texts, DPI scaling, fonts, the modal loop and
// the host of a window's own runs.

// The edit control breaks lines at CR LF only.
std::wstring WithCrLf(const std::string& text);

// Sizes were laid out at 120 pixels per inch; this is the window's own monitor's DPI.
int WindowDpi(HWND window);
int Scaled(int designPixels, int dpi);

// A font that releases itself; heights in design pixels.
class Font {
  public:
    Font() = default;
    // A fixed-pitch font falls back to the system's fixed-pitch face where the one named is
    // not there (Wine has no Courier New of its own).
    Font(const wchar_t* face, int designHeight, int dpi, bool bold = false, bool underline = false,
         bool fixedPitch = false);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    Font& operator=(Font&& other) noexcept;
    HFONT get() const { return font_; }

  private:
    HFONT font_ = nullptr;
};

HINSTANCE Instance();
// Registers a window class of the button-face colour once.
void RegisterWindowClass(const wchar_t* name, WNDPROC proc, bool dialogIcon);
HWND MakeControl(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id,
                 HFONT font, DWORD exStyle = 0);
// Places a window of this client size at the centre of its owner (or of the screen).
void CenterOver(HWND window, HWND owner, int clientWidth, int clientHeight);
// A read-only memo gives Enter, Escape and Tab to the window, as the other controls do.
void PassDialogKeys(HWND edit);

// Runs a modal window's loop until done is set; the owner is disabled meanwhile. The test
// hook sees the window once the loop runs.
void RunModal(HWND window, HWND owner, const bool& done);

// The host of a window's own runs: message boxes owned by the window, a PeekMessage pump.
class WindowHost : public Host {
  public:
    explicit WindowHost(HWND window) : window_(window) {}
    void SetWindow(HWND window) { window_ = window; }
    int MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                   MsgIcon icon = MsgIcon::None) override;
    void SetEditText(const std::string& controlName, const std::string& text) override;
    void ProcessMessages() override;
    bool AskFileName(const std::string& prompt, const std::string& caption,
                     std::string& name) override;
    // Shown before every pass of the pump: what the run collected since the last one.
    void (*beforePump)(void* context) = nullptr;
    void* pumpContext = nullptr;

  private:
    HWND window_;
};

// Passes every message waiting in the thread's queue; a WM_QUIT is put back for the main loop.
void PumpMessages();

} // namespace parvex::winui
