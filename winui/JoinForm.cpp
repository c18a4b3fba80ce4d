// The join window: its controls and layout, the set chosen, drops and keys; the run is in
// JoinFormRun.cpp.
#include "JoinForm.h"

#include "JoinSetInfo.h"
#include "SysUtils.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <memory>

namespace parvex::winui {

namespace {

constexpr const wchar_t* kJoinClass = L"TfrmJoin";
constexpr UINT_PTR kSetLookupTimer = 2;
// Long enough for the next key of a name being typed, short enough not to be noticed.
constexpr UINT kSetLookupDelayMs = 300;
constexpr int kBarSteps = 1000;

std::unique_ptr<TfrmJoin> frmJoinWindow;
bool joinStartAllowed = true;
HHOOK keyHook = nullptr;

// The window runs under whichever loop pumps the thread's messages (the main window's, a
// run's): Tab, Enter and Escape reach its controls' dialog handling through this hook.
LRESULT CALLBACK DialogKeysHook(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && frmJoinWindow && msg->message >= WM_KEYFIRST &&
        msg->message <= WM_KEYLAST) {
        HWND window = frmJoinWindow->Handle();
        const bool ours = window && (msg->hwnd == window || IsChild(window, msg->hwnd));
        // Ctrl+W closes it as it closes a document window (refused during a run, as every
        // close is).
        if (ours && msg->message == WM_KEYDOWN && msg->wParam == 'W' &&
            GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0 &&
            GetKeyState(VK_SHIFT) >= 0) {
            PostMessageW(window, WM_CLOSE, 0, 0);
            msg->message = WM_NULL;
        } else if (ours && IsDialogMessageW(window, msg)) {
            msg->message = WM_NULL;
            msg->wParam = 0;
            msg->lParam = 0;
        }
    }
    return CallNextHookEx(keyHook, code, wParam, lParam);
}

std::wstring FolderOf(const std::wstring& path) {
    return Wide(DropTrailingSeparator(ExtractFilePath(Utf8(path))));
}

// The name a file dialog chose, or nothing.
bool AskPath(HWND owner, bool save, const wchar_t* title, const wchar_t* filter,
             const std::wstring& folder, const std::wstring& current, std::wstring& chosen) {
    std::vector<wchar_t> buffer(32768, L'\0');
    std::copy_n(current.begin(), std::min(current.size(), buffer.size() - 1), buffer.begin());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title;
    // The engine asks before it replaces a file: no question of the dialog's own.
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                   (save ? 0 : OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) return false;
    chosen = buffer.data();
    return !chosen.empty();
}

} // namespace

TfrmJoin::TfrmJoin(HWND owner) : owner_(owner), host_(nullptr) {
    RegisterWindowClass(kJoinClass, WndProc, false);
    frmJoin =
        CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, kJoinClass, L"Join slices",
                        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN,
                        CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, owner, nullptr, Instance(), this);
    if (!frmJoin) return;
    host_.SetWindow(frmJoin);
    host_.beforePump = &TfrmJoin::FlushDisplayOf;
    host_.pumpContext = this;
    dpi_ = WindowDpi(frmJoin);
    BuildControls();
    startAllowed_ = joinStartAllowed;
    CenterOver(frmJoin, owner, Scaled(526, dpi_), Scaled(580, dpi_));
    DragAcceptFiles(frmJoin, TRUE);
    ResetProgress();
    ApplyMode();
    UpdateControls();
    if (!keyHook)
        keyHook = SetWindowsHookExW(WH_GETMESSAGE, DialogKeysHook, nullptr, GetCurrentThreadId());
}

TfrmJoin::~TfrmJoin() {
    if (frmJoin) {
        SetWindowLongPtrW(frmJoin, GWLP_USERDATA, 0);
        DestroyWindow(frmJoin);
    }
}

void TfrmJoin::MakeFonts() {
    font_ = Font(L"Tahoma", 13, dpi_);
    reportFont_ = Font(L"Courier New", 13, dpi_, false, false, true);
}

void TfrmJoin::BuildControls() {
    MakeFonts();
    HFONT f = font_.get();
    HWND w = frmJoin;
    gbxSetFile = MakeControl(w, L"BUTTON", L"File of the slice set", BS_GROUPBOX, idGbxSetFile, f,
                             WS_EX_TRANSPARENT);
    txtSetFile = MakeControl(w, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, idTxtSetFile, f,
                             WS_EX_CLIENTEDGE);
    btnSetFile = MakeControl(w, L"BUTTON", L"...", WS_TABSTOP, idBtnSetFile, f);
    lblSetInfo = MakeControl(w, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, idLblSetInfo, f);
    gbxJoinedFile = MakeControl(w, L"BUTTON", L"Joined file", BS_GROUPBOX, idGbxJoinedFile, f,
                                WS_EX_TRANSPARENT);
    txtJoinedFile = MakeControl(w, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, idTxtJoinedFile, f,
                                WS_EX_CLIENTEDGE);
    btnJoinedFile = MakeControl(w, L"BUTTON", L"...", WS_TABSTOP, idBtnJoinedFile, f);
    // Off unless asked for: a join leaves the set as it found it.
    chkRepair = MakeControl(w, L"BUTTON", L"Write rebuilt slices back beside the set",
                            WS_TABSTOP | BS_AUTOCHECKBOX, idChkRepair, f);
    btnJoin = MakeControl(w, L"BUTTON", L"GO", WS_TABSTOP | BS_DEFPUSHBUTTON, idBtnJoin, f);
    btnRepair = MakeControl(w, L"BUTTON", L"Repair", WS_TABSTOP, idBtnRepair, f);
    lblJoinPercent = MakeControl(w, L"STATIC", L"", SS_CENTER, idLblJoinPercent, f);
    btnJoinExit = MakeControl(w, L"BUTTON", L"Exit", WS_TABSTOP, idBtnJoinExit, f);
    JoinProgBar = MakeControl(w, PROGRESS_CLASSW, L"", 0, idJoinProgBar, nullptr);
    SendMessageW(JoinProgBar, PBM_SETRANGE32, 0, kBarSteps);
    gbxJoinReport = MakeControl(w, L"BUTTON", L"Join report:", BS_GROUPBOX, idGbxJoinReport, f,
                                WS_EX_TRANSPARENT);
    txtJoinStats = MakeControl(w, L"EDIT", L"",
                               WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                   ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                               idTxtJoinStats, reportFont_.get(), WS_EX_CLIENTEDGE);
    // Far more than the default 30,000 characters: a set of thousands of slices.
    SendMessageW(txtJoinStats, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    PassDialogKeys(txtJoinStats);
    JoinStatusBar = MakeControl(w, STATUSCLASSNAMEW, L"", 0, idJoinStatusBar, f);
}

// Top to bottom as the Qt window stacks them; the report takes what is left.
void TfrmJoin::Layout() {
    RECT client;
    GetClientRect(frmJoin, &client);
    auto S = [this](int pixels) { return Scaled(pixels, dpi_); };
    SendMessageW(JoinStatusBar, WM_SIZE, 0, 0);
    RECT status{};
    GetWindowRect(JoinStatusBar, &status);
    const int statusHeight = status.bottom - status.top;
    const int parts[] = {std::max<int>(client.right - S(230), client.right / 2), -1};
    SendMessageW(JoinStatusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));

    const int margin = S(6);
    const int inner = S(10);
    const int left = margin;
    const int width = client.right - 2 * margin;
    const int editHeight = S(23);
    const int browse = S(31);
    auto row = [&](HWND edit, HWND button, int top) {
        MoveWindow(edit, left + inner, top, width - 2 * inner - browse - S(4), editHeight, TRUE);
        MoveWindow(button, left + width - inner - browse, top + (editHeight - browse) / 2, browse,
                   browse, TRUE);
    };
    int y = margin;
    const int setHeight = S(96);
    MoveWindow(gbxSetFile, left, y, width, setHeight, TRUE);
    row(txtSetFile, btnSetFile, y + S(24));
    MoveWindow(lblSetInfo, left + inner, y + S(24) + browse + S(2), width - 2 * inner, S(34), TRUE);
    y += setHeight + S(4);
    const int joinedHeight = S(62);
    MoveWindow(gbxJoinedFile, left, y, width, joinedHeight, TRUE);
    row(txtJoinedFile, btnJoinedFile, y + S(24));
    y += joinedHeight + S(4);
    // A check writes nothing: the check box is hidden, and its row goes to the report.
    if (mode_ != JoinMode::Verify) {
        MoveWindow(chkRepair, left + S(2), y, width - S(4), S(22), TRUE);
        y += S(22) + S(4);
    }
    y += S(8);
    const int buttonWidth = S(75);
    const int buttonHeight = S(25);
    MoveWindow(btnJoin, left + S(2), y, buttonWidth, buttonHeight, TRUE);
    MoveWindow(btnRepair, left + S(2) + buttonWidth + S(6), y, buttonWidth, buttonHeight, TRUE);
    const int percentLeft = left + S(2) + 2 * buttonWidth + S(12);
    const int exitLeft = left + width - S(2) - buttonWidth;
    MoveWindow(lblJoinPercent, percentLeft, y + S(5), std::max(exitLeft - percentLeft - S(6), 0),
               S(18), TRUE);
    MoveWindow(btnJoinExit, exitLeft, y, buttonWidth, buttonHeight, TRUE);
    y += buttonHeight + S(8) + S(4);
    MoveWindow(JoinProgBar, left, y, width, S(12), TRUE);
    y += S(12) + S(4);
    const int reportHeight = std::max<int>(client.bottom - statusHeight - S(4) - y, S(60));
    MoveWindow(gbxJoinReport, left, y, width, reportHeight, TRUE);
    MoveWindow(txtJoinStats, left + S(8), y + S(20), width - S(16),
               std::max(reportHeight - S(28), 0), TRUE);
}

std::string TfrmJoin::ModeTitle() const {
    return mode_ == JoinMode::Verify ? "Verify slices" : "Join slices";
}

void TfrmJoin::ApplyMode() {
    const bool verify = mode_ == JoinMode::Verify;
    SetWindowTextW(frmJoin, Wide(ModeTitle()).c_str());
    SetWindowTextW(gbxJoinedFile,
                   verify ? L"Joined file (checked when it is there)" : L"Joined file");
    SetWindowTextW(gbxJoinReport, verify ? L"Verify report:" : L"Join report:");
    ShowWindow(chkRepair, verify ? SW_HIDE : SW_SHOW);
    SetExitButtonRunning(false);
    Layout();
}

void TfrmJoin::Open(JoinMode mode, const std::wstring& setFile) {
    if (!busy_) {
        // The report of a join is no answer to a check, nor the other way round.
        if (mode != mode_) ResetProgress();
        mode_ = mode;
        ApplyMode();
        // The set may have changed on disk since it was chosen.
        if (GetWindowTextLengthW(txtSetFile) == 0 && !setFile.empty())
            SetWindowTextW(txtSetFile, setFile.c_str());
        LookUpSet();
    }
    ShowWindow(frmJoin, SW_SHOW);
    SetForegroundWindow(frmJoin);
    if (!busy_) SetFocus(txtSetFile);
}

void TfrmJoin::AllowStart(bool allowed) {
    startAllowed_ = allowed;
    UpdateControls();
}

// Neither a run of this window's nor one of the main window's may be held up by a dialog or
// a look-up started here: only the Exit/Cancel button stays live.
void TfrmJoin::UpdateControls() {
    const BOOL idle = !busy_ && !preparing_ && startAllowed_;
    for (HWND control :
         {btnJoin, btnRepair, txtSetFile, btnSetFile, txtJoinedFile, btnJoinedFile, chkRepair})
        EnableWindow(control, idle);
}

void TfrmJoin::OnExitClick() {
    // Pressed while the set is still read, it cancels the run about to begin.
    if (busy_ || preparing_)
        cancelRequested_ = true;
    else
        DestroyWindow(frmJoin);
}

void TfrmJoin::OnCommand(int id, int code) {
    switch (id) {
    case idBtnJoin:
    case IDOK:
        if (code == BN_CLICKED) StartRun(false);
        return;
    case idBtnRepair:
        if (code == BN_CLICKED) StartRun(true);
        return;
    case idBtnJoinExit:
        if (code == BN_CLICKED) OnExitClick();
        return;
    case IDCANCEL:
        // Escape cancels a run, else closes the window as a dialog's Escape does.
        OnExitClick();
        return;
    case idBtnSetFile:
        if (code == BN_CLICKED) OnBtnSetFileClick();
        return;
    case idBtnJoinedFile:
        if (code == BN_CLICKED) OnBtnJoinedFileClick();
        return;
    case idTxtSetFile:
        // What was shown of the set before the name changed no longer stands.
        if (code == EN_CHANGE) {
            SetWindowTextW(lblSetInfo, L"");
            SetTimer(frmJoin, kSetLookupTimer, kSetLookupDelayMs, nullptr);
        } else if (code == EN_KILLFOCUS && KillTimer(frmJoin, kSetLookupTimer)) {
            LookUpSet();
        }
        return;
    }
}

void TfrmJoin::OnDpiChanged(int dpi, const RECT& suggested) {
    dpi_ = dpi;
    MakeFonts();
    EnumChildWindows(
        frmJoin,
        [](HWND child, LPARAM font) {
            SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(font_.get()));
    SendMessageW(txtJoinStats, WM_SETFONT, reinterpret_cast<WPARAM>(reportFont_.get()), TRUE);
    SetWindowPos(frmJoin, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
}

// A file dropped anywhere on the window is the set's file, as if chosen with its browse.
void TfrmJoin::OnDropFiles(HDROP drop) {
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    if (!busy_ && startAllowed_ && count == 1) {
        std::wstring path(DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
        TakeSetFile(path);
    }
    DragFinish(drop);
}

LRESULT CALLBACK TfrmJoin::WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TfrmJoin*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self || !self->frmJoin) return DefWindowProcW(window, msg, wParam, lParam);
    return self->Dispatch(msg, wParam, lParam);
}

LRESULT TfrmJoin::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_JOIN_PROGRESS:
        if (lParam != 0)
            OnJoinProgress(static_cast<std::intptr_t>(wParam),
                           *reinterpret_cast<const JoinSlice*>(lParam));
        return 0;
    case WM_SIZE:
        Layout();
        return 0;
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {Scaled(420, dpi_),
                                                                 Scaled(400, dpi_)};
        return 0;
    case DM_GETDEFID:
        return MAKELRESULT(idBtnJoin, DC_HASDEFID);
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_TIMER:
        if (wParam == kSetLookupTimer) {
            KillTimer(frmJoin, kSetLookupTimer);
            LookUpSet();
        } else {
            JoinTimerTick();
        }
        return 0;
    case WM_CTLCOLORSTATIC:
        // The report is read-only, drawn on the window's own colour.
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_CLOSE:
        // As with the main window, closing is refused while a run goes: Cancel or Escape
        // stops it.
        if (!busy_ && !preparing_) DestroyWindow(frmJoin);
        return 0;
    case WM_DESTROY:
        frmJoin = nullptr;
        frmJoinWindow.release();
        if (keyHook) UnhookWindowsHookEx(keyHook);
        keyHook = nullptr;
        // Gone with its owner during a run: the run stops, and the window is released once
        // it has returned.
        if (busy_ || preparing_) {
            cancelRequested_ = true;
            orphaned_ = true;
        } else {
            delete this;
        }
        return 0;
    }
    return DefWindowProcW(frmJoin, msg, wParam, lParam);
}

void TfrmJoin::TakeSetFile(const std::wstring& path) {
    SetWindowTextW(txtSetFile, path.c_str());
    KillTimer(frmJoin, kSetLookupTimer);
    LookUpSet();
}

// The joined file's name follows the set chosen, unless the user wrote a name of their own.
void TfrmJoin::LookUpSet(Host* pump) {
    KillTimer(frmJoin, kSetLookupTimer);
    const SetLookup lookup = LookUpSetInfo(Utf8(WindowText(txtSetFile)), pump);
    SetWindowTextW(lblSetInfo, WithCrLf(lookup.info).c_str());
    if (!lookup.found) {
        if (lookup.failed) DropSuggestion();
        return;
    }
    const std::wstring shown = WindowText(txtJoinedFile);
    if (!shown.empty() && shown != suggestedName_) return;
    suggestedName_ = Wide(lookup.suggestedOutput);
    SetWindowTextW(txtJoinedFile, suggestedName_.c_str());
}

// A name filled in from another set must not stand for this one.
void TfrmJoin::DropSuggestion() {
    if (!suggestedName_.empty() && WindowText(txtJoinedFile) == suggestedName_)
        SetWindowTextW(txtJoinedFile, L"");
    suggestedName_.clear();
}

std::wstring TfrmJoin::SetFolder() const {
    return FolderOf(WindowText(txtSetFile));
}

void TfrmJoin::OnBtnSetFileClick() {
    std::wstring chosen;
    if (AskPath(frmJoin, false, L"Select a file of the slice set",
                L"Slice sets (*.001;*.bat;*.sh;*.sha256;*.par2)\0*.001;*.bat;*.sh;*.sha256;*.par2\0"
                L"All Files (*.*)\0*.*\0",
                SetFolder(), WindowText(txtSetFile), chosen))
        TakeSetFile(chosen);
}

// The joined file goes beside the slices unless the user says otherwise.
void TfrmJoin::OnBtnJoinedFileClick() {
    const std::wstring current = Wide(OutputPathGiven());
    std::wstring chosen;
    if (AskPath(frmJoin, true, L"Enter file name for the joined file", L"All Files (*.*)\0*.*\0",
                current.empty() ? SetFolder() : FolderOf(current), current, chosen))
        SetWindowTextW(txtJoinedFile, chosen.c_str());
}

std::string TfrmJoin::OutputPathGiven() const {
    return JoinOutputPath(Utf8(WindowText(txtJoinedFile)), Utf8(SetFolder()));
}

void ShowJoinWindow(HWND owner, const std::wstring& setFile, JoinMode mode) {
    if (!frmJoinWindow) {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        frmJoinWindow = std::make_unique<TfrmJoin>(owner);
        if (!frmJoinWindow->Handle()) {
            frmJoinWindow.reset();
            return;
        }
    }
    frmJoinWindow->Open(mode, setFile);
}

HWND JoinWindowHandle() {
    return frmJoinWindow ? frmJoinWindow->Handle() : nullptr;
}

void AllowJoinStart(bool allowed) {
    joinStartAllowed = allowed;
    if (frmJoinWindow) frmJoinWindow->AllowStart(allowed);
}

} // namespace parvex::winui
