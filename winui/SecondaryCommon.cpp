#include "SecondaryCommon.h"

#include "WinHost.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

namespace parvex::winui {

namespace {

ModalShownHook modalShownHook = nullptr;
MessageBoxHook messageBoxHook = nullptr;

// Posted to a modal window once its loop runs, for the test hook.
constexpr UINT kModalShown = WM_APP + 2000;

LRESULT CALLBACK DialogKeysProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
    LRESULT result = DefSubclassProc(edit, msg, wParam, lParam);
    if (msg == WM_GETDLGCODE) result &= ~(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB);
    return result;
}

} // namespace

void SetModalShownHook(ModalShownHook hook) {
    modalShownHook = hook;
}

void SetMessageBoxHook(MessageBoxHook hook) {
    messageBoxHook = hook;
}

std::wstring WithCrLf(const std::string& text) {
    std::wstring wide = Wide(text);
    std::wstring out;
    out.reserve(wide.size() + wide.size() / 16);
    for (wchar_t c : wide) {
        if (c == L'\n') out += L'\r';
        out += c;
    }
    return out;
}

int WindowDpi(HWND window) {
    const UINT dpi = window ? GetDpiForWindow(window) : GetDpiForSystem();
    return dpi ? static_cast<int>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

int Scaled(int designPixels, int dpi) {
    return MulDiv(designPixels, dpi, 120);
}

Font::Font(const wchar_t* face, int designHeight, int dpi, bool bold, bool underline,
           bool fixedPitch) {
    LOGFONTW lf{};
    lf.lfHeight = -Scaled(designHeight, dpi);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    if (fixedPitch) lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    font_ = CreateFontIndirectW(&lf);
}

Font::~Font() {
    if (font_) DeleteObject(font_);
}

Font& Font::operator=(Font&& other) noexcept {
    if (this != &other) {
        if (font_) DeleteObject(font_);
        font_ = other.font_;
        other.font_ = nullptr;
    }
    return *this;
}

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

void RegisterWindowClass(const wchar_t* name, WNDPROC proc, bool dialogIcon) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(Instance(), name, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = name;
    // The program's icon is its first icon resource; a window without one shows none.
    wc.hIcon = dialogIcon ? nullptr : LoadIconW(Instance(), MAKEINTRESOURCEW(1));
    RegisterClassExW(&wc);
}

HWND MakeControl(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id,
                 HFONT font, DWORD exStyle) {
    HWND control =
        CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), nullptr);
    if (control && font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

void CenterOver(HWND window, HWND owner, int clientWidth, int clientHeight) {
    RECT frame{0, 0, clientWidth, clientHeight};
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(WindowDpi(window)));
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT around{};
    if (!owner || !GetWindowRect(owner, &around) || IsIconic(owner)) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromWindow(owner ? owner : window, MONITOR_DEFAULTTONEAREST), &info);
        around = info.rcWork;
    }
    int left = around.left + (around.right - around.left - width) / 2;
    int top = around.top + (around.bottom - around.top - height) / 2;
    // Never with the title bar off the monitor's work area.
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromRect(&around, MONITOR_DEFAULTTONEAREST), &info);
    // A design size larger than the work area (a high scale on a small screen) is cut to it,
    // so that every edge and the buttons along it can be reached.
    const int fittedWidth = std::min<int>(width, info.rcWork.right - info.rcWork.left);
    const int fittedHeight = std::min<int>(height, info.rcWork.bottom - info.rcWork.top);
    left = std::max<int>(info.rcWork.left, std::min<int>(left, info.rcWork.right - fittedWidth));
    top = std::max<int>(info.rcWork.top, std::min<int>(top, info.rcWork.bottom - fittedHeight));
    SetWindowPos(window, nullptr, left, top, fittedWidth, fittedHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void PassDialogKeys(HWND edit) {
    SetWindowSubclass(edit, DialogKeysProc, 1, 0);
}

void RunModal(HWND window, HWND owner, const bool& done) {
    const bool ownerEnabled = owner && IsWindowEnabled(owner);
    if (ownerEnabled) EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    PostMessageW(window, kModalShown, 0, 0);
    MSG msg;
    while (!done) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // The program ends: its quit goes on to the main loop once this window is gone.
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.hwnd == window && msg.message == kModalShown) {
            if (modalShownHook) modalShownHook(window);
            continue;
        }
        if (!IsDialogMessageW(window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The owner is enabled before this window goes, so that the activation returns to it.
    if (ownerEnabled) EnableWindow(owner, TRUE);
    DestroyWindow(window);
}

int WindowHost::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                           MsgIcon icon) {
    if (messageBoxHook) return messageBoxHook(text, caption, buttons == MsgButtons::YesNo);
    return ShowHostBox(window_, text, caption, buttons, icon);
}

// The join window has no edit box of the main window's names.
void WindowHost::SetEditText(const std::string&, const std::string&) {}

void WindowHost::ProcessMessages() {
    if (beforePump) beforePump(pumpContext);
    PumpMessages();
}

bool WindowHost::AskFileName(const std::string& prompt, const std::string& caption,
                             std::string& name) {
    if (messageBoxHook) return false;
    std::vector<wchar_t> buffer(32768, L'\0');
    const std::wstring title = Wide(caption.empty() ? prompt : caption);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = L"All Files (*.*)\0*.*\0";
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrTitle = title.c_str();
    // The engine asks before it replaces a file: the dialog's own question would be a second.
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetSaveFileNameW(&dialog)) return false;
    name = Utf8(buffer.data());
    return !name.empty();
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

} // namespace parvex::winui
