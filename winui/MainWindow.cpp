// The window's message handling, its lifecycle, the keys and buttons that cancel or close,
// and the menu commands.
#include "MainWindow.h"

#include "Secondary.h"
#include "WideText.h"
#include "WindowTexts.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

namespace parvex::winui {

namespace {

constexpr const wchar_t* kWindowClass = L"ParvexMainWindow";

void RegisterWindowClass(WNDPROC proc) {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    // The program's icon is the first icon resource of every Parvex program.
    wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    registered = ::RegisterClassExW(&wc) != 0;
}

bool IsEnterField(int id) {
    return id == idTxtMaxSize || id == idTxtCount || id == idTxtStartOffset ||
           id == idTxtEndOffset || id == idTxtSliceName;
}

} // namespace

TfrmSlc::TfrmSlc() : idleProgressText(kIdleProgressText) {
    showHelp = [](HWND owner, bool licenceFirst) { ShowHelpWindow(owner, licenceFirst); };
    showAbout = [](HWND owner) { ShowAboutWindow(owner); };
    showJoin = [](HWND owner, const std::wstring& setFile, JoinMode mode) {
        ShowJoinWindow(owner, setFile, mode);
    };
    quitApplication = [] { ::PostQuitMessage(0); };
    host_.findControl = [this](const std::string& name) { return Control(name); };
    host_.preTranslate = [this](MSG& msg) { return PreTranslate(msg); };
}

TfrmSlc::~TfrmSlc() {
    // Ending here is no close: nothing is saved, and the program's loop is not told again.
    quitRequested_ = true;
    if (hwnd_) ::DestroyWindow(hwnd_);
    if (accelerators_) ::DestroyAcceleratorTable(accelerators_);
    if (font_) ::DeleteObject(font_);
    if (reportFont_) ::DeleteObject(reportFont_);
    if (folderPicture_) ::DestroyIcon(folderPicture_);
}

bool TfrmSlc::Create(int showCommand) {
    RegisterWindowClass(&TfrmSlc::WndProc);
    const UINT systemDpi = ::GetDpiForSystem();
    const SIZE outer = DesignOuterSize(systemDpi / 120.0, systemDpi);
    ::CreateWindowExW(0, kWindowClass, L"Parvex", kMainWindowStyle, 200, 200, outer.cx, outer.cy,
                      nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    if (!hwnd_) return false;
    dpi_ = ::GetDpiForWindow(hwnd_);
    scale_ = dpi_ / 120.0;
    host_.owner = hwnd_;
    notify_.window = hwnd_;
    BuildMenu();
    BuildControls();
    BuildAccelerators();
    MakeFonts();
    // On a screen of another DPI than the system's the window is made anew at its own.
    const SIZE own = DesignOuterSize(scale_, dpi_);
    ::SetWindowPos(hwnd_, nullptr, 200, 200, own.cx, own.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut();
    SetPercentCaption(idleProgressText);
    FormResize();
    ::DragAcceptFiles(hwnd_, TRUE);
    FormShow();
    shownOnce_ = true;
    ::ShowWindow(hwnd_, showCommand);
    ::UpdateWindow(hwnd_);
    return true;
}

HWND TfrmSlc::Control(const std::string& name) const {
    auto found = controls_.find(name);
    return found == controls_.end() ? nullptr : found->second;
}

LRESULT CALLBACK TfrmSlc::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* self =
            static_cast<TfrmSlc*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TfrmSlc*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    return self->HandleMessage(msg, wParam, lParam);
}

LRESULT TfrmSlc::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SLICE_PROGRESS:
        OnSliceProgress(static_cast<std::intptr_t>(wParam), lParam);
        if (afterProgress) afterProgress(static_cast<std::intptr_t>(wParam));
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_TIMER:
        if (wParam == kTimerId) timerTimer();
        return 0;
    case WM_ACTIVATE: {
        const LRESULT result = ::DefWindowProcW(hwnd_, msg, wParam, lParam);
        if (LOWORD(wParam) == WA_INACTIVE) {
            focusBeforeDeactivate_ = ::GetFocus();
        } else if (!activated_) {
            activated_ = true;
            OnActivate();
        } else if (focusBeforeDeactivate_ && ::IsChild(hwnd_, focusBeforeDeactivate_)) {
            ::SetFocus(focusBeforeDeactivate_);
        }
        return result;
    }
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_QUERYENDSESSION:
        // Shutdown and log-off ask like a close, and are refused the same way during a run.
        return FormCloseQuery() ? TRUE : FALSE;
    case WM_DESTROY:
        if (!quitRequested_) {
            quitRequested_ = true;
            quitApplication();
        }
        return 0;
    case WM_NCDESTROY:
        hwnd_ = nullptr;
        break;
    case WM_SIZE:
        if (!controls_.empty()) LayOut();
        return 0;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_JOIN_RUN_CHANGED:
        OnJoinRunChanged(wParam != 0);
        return 0;
    case WM_MOUSEMOVE:
        ShowHint(nullptr);
        break;
    case WM_KEYDOWN:
    case WM_CHAR:
        // The key (WM_KEYDOWN) and the character (WM_CHAR) of ESC have the same code, 27.
        if (wParam == VK_ESCAPE) FormKeyPress(27);
        break;
    }
    return ::DefWindowProcW(hwnd_, msg, wParam, lParam);
}

// Every control passes through here first: the window previews the keys typed into any of
// them, the number fields take digits only, Enter starts a run from the fields it belongs
// to, and the status bar shows the hint of the control under the pointer.
LRESULT CALLBACK TfrmSlc::ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR self) {
    return reinterpret_cast<TfrmSlc*>(self)->HandleControlMessage(hwnd, msg, wParam, lParam);
}

LRESULT TfrmSlc::HandleControlMessage(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int id = ::GetDlgCtrlID(control);
    switch (msg) {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) FormKeyPress(27);
        if (wParam == VK_RETURN && IsEnterField(id)) {
            // GO's own guard refuses a second job; Enter during a run is simply nothing.
            if (!busy) OnBtnSliceClick();
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == 27) FormKeyPress(27);
        if (wParam == L'\r' && IsEnterField(id)) return 0;
        if (IsNumberField(id) && !OnNumTxtKeyPress(static_cast<wchar_t>(wParam))) return 0;
        break;
    case WM_GETDLGCODE:
        // Enter reaches these fields instead of becoming the window's default command.
        if (IsEnterField(id) && lParam) {
            const MSG* key = reinterpret_cast<const MSG*>(lParam);
            if (key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
                return ::DefSubclassProc(control, msg, wParam, lParam) | DLGC_WANTALLKEYS;
        }
        break;
    case WM_MOUSEMOVE:
        ShowHint(control);
        break;
    case WM_SETCURSOR:
        if (id == idTxtStats) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        }
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(control, &TfrmSlc::ControlProc, 0);
        break;
    }
    return ::DefSubclassProc(control, msg, wParam, lParam);
}

void TfrmSlc::OnCommand(int id, int code) {
    if (id == idTxtSelect) {
        if (code == EN_CHANGE) OnTxtSelectChange();
        if (code == EN_KILLFOCUS) OnTxtSelectLeft();
        return;
    }
    if (id >= idRecoveryCount && id < idSizePreset) return OnOptionChosen(id);
    if (id >= idSizePreset) return OnSizePreset(static_cast<std::size_t>(id - idSizePreset));
    switch (id) {
    case IDCANCEL: // ESC, as the window's dialog navigation reports it
        return FormKeyPress(27);
    case idBtnSelect:
    case idSelect1:
        return OnBtnSelectClick();
    case idBtnTarget:
        return OnBtnTargetClick();
    case idBtnSlice:
        return OnBtnSliceClick();
    case idBtnExit:
        return btnExitClick();
    case idBtnSizePresets:
        return ShowSizePresets();
    case idRdoMaxSize:
    case idRdoCount:
    case idRdoSingle:
        return ClickMode(id);
    case idExit1:
        return OnOnFileExit();
    case idJoin1:
        return OnJoin(JoinMode::Join);
    case idVerify1:
        return OnJoin(JoinMode::Verify);
    case idHelp:
        return OnHelp();
    case idAbout:
        return OnAbout();
    case idChecksums:
    case idJoinScript:
    case idRecovery:
        return OnOptionChosen(id);
    }
}

bool TfrmSlc::PreTranslate(MSG& msg) {
    if (!hwnd_ || (msg.hwnd != hwnd_ && !::IsChild(hwnd_, msg.hwnd))) return false;
    // The window sees every key before its controls; the key then goes on unchanged.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) FormKeyPress(27);
    if (accelerators_ && ::TranslateAcceleratorW(hwnd_, accelerators_, &msg)) return true;
    return ::IsDialogMessageW(hwnd_, &msg) != FALSE;
}

void TfrmSlc::OnActivate() {
    ClickMode(idRdoMaxSize);
}

void TfrmSlc::FormKeyPress(wchar_t key) {
    if (key == 27) cancelRequested = true;
}

void TfrmSlc::btnExitClick() {
    if (exitTag_ != 0)
        cancelRequested = true;
    else
        ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void TfrmSlc::OnClose() {
    if (!FormCloseQuery()) {
        // Refused by design; the user is told why, and what to do instead.
        ::SendMessageW(Control("StatusBar"), SB_SETTEXTW, 0,
                       reinterpret_cast<LPARAM>(Wide(kCloseRefusedText).c_str()));
        return;
    }
    if (FormClose()) ::DestroyWindow(hwnd_);
}

void TfrmSlc::OnOnFileExit() {
    // A running job finishes first: the run controller ends the program when it returns.
    if (busy) {
        exitAfterRun_ = true;
        return;
    }
    exiting_ = true;
    if (!quitRequested_) {
        quitRequested_ = true;
        quitApplication();
    }
}

void TfrmSlc::OnHelp() {
    showHelp(hwnd_, false);
}

void TfrmSlc::OnAbout() {
    showAbout(hwnd_);
}

// The first slice of the set the slice-name field names, when it is there: what was just
// sliced is what a user most likely wants to join or check.
void TfrmSlc::OnJoin(JoinMode mode) {
    showJoin(hwnd_, Wide(SlicedSetFile(WindowTextUtf8(Control("txtSliceName")))), mode);
}

// A run of the join window's holds this window as its own run does: the program is not
// closed under it, and File, Exit meanwhile ends the program once it is over.
void TfrmSlc::OnJoinRunChanged(bool running) {
    busy = running;
    SetRunControlsEnabled(!running);
    if (!running) EndIfAskedDuringRun();
}

void TfrmSlc::EndIfAskedDuringRun() {
    if (!exitAfterRun_) return;
    exitAfterRun_ = false;
    exiting_ = true;
    if (!quitRequested_) {
        quitRequested_ = true;
        quitApplication();
    }
}

void TfrmSlc::FormResize() {
    for (const char* name : {"txtSelect", "txtSliceName"}) {
        HWND edit = Control(name);
        const auto end = static_cast<WPARAM>(::GetWindowTextLengthW(edit));
        ::SendMessageW(edit, EM_SETSEL, 0, 0);
        ::SendMessageW(edit, EM_SETSEL, end, static_cast<LPARAM>(end));
        ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    }
    // The percent label in the middle of the button panel.
    HWND label = Control("lblPercentComplete");
    RECT client;
    ::GetClientRect(hwnd_, &client);
    const int width = std::max(0, static_cast<int>(client.right) - 2 * S(80));
    ::SetWindowPos(label, nullptr, (client.right - width) / 2, S(305), width, S(18),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

int RunMessageLoop(TfrmSlc& window) {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchOne(msg, [&window](MSG& m) { return window.PreTranslate(m); });
    return 0;
}

} // namespace parvex::winui
