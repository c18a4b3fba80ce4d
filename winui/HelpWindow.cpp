/*
 * Shows the help text or the licence in one resizable modal window, with a button that swaps them.
 * The constructor creates the frame and its controls, sizes it and fills in the first text;
 * ShowModal then hands the window and done_ to RunModal. The controls are placed from WM_SIZE, not
 * by the constructor. showLicense records which text is on show, and ShowText keeps it in step
 * with the memo and the button.
 */
#include "HelpWindow.h"

#include "HelpTexts.h"

namespace parvex::winui {

namespace {

constexpr const wchar_t* kHelpClass = L"TfrmHelp";
// The design's client area and controls, at 120 pixels per inch.
constexpr int kClientWidth = 484;
constexpr int kClientHeight = 450;
constexpr int kBorder = 4;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 5;

} // namespace

TfrmHelp::TfrmHelp(HWND owner, std::uint8_t license) : showLicense(license), owner_(owner) {
    RegisterWindowClass(kHelpClass, WndProc, false);
    // A resizable frame with a close box, no minimise or maximise button.
    frmHelp = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kHelpClass, L"Parvex",
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN,
                              CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, owner, nullptr, Instance(), this);
    // frmHelp stays null after a failed creation, which ShowModal checks.
    if (!frmHelp) return;
    dpi_ = WindowDpi(frmHelp);
    // The controls must exist before the window gets its size, since WM_SIZE leads to Layout,
    // which moves them.
    BuildControls();
    CenterOver(frmHelp, owner, Scaled(kClientWidth, dpi_), Scaled(kClientHeight, dpi_));
    FormShow();
}

void TfrmHelp::BuildControls() {
    font_ = Font(L"Tahoma", 13, dpi_);
    // The caption given here is a placeholder that FormShow replaces before the constructor ends.
    mmoHelp = MakeControl(frmHelp, L"EDIT", L"mmoHelp",
                          WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                          idMmoHelp, font_.get(), WS_EX_CLIENTEDGE);
    PassDialogKeys(mmoHelp);
    btnLicense = MakeControl(frmHelp, L"BUTTON", L"License", WS_TABSTOP | BS_PUSHBUTTON,
                             idBtnLicense, font_.get());
    btnClose = MakeControl(frmHelp, L"BUTTON", L"Close", WS_TABSTOP | BS_DEFPUSHBUTTON, idBtnClose,
                           font_.get());
}

// The memo fills the window above the buttons; the toggle keeps to the lower left, Close to
// the lower right.
void TfrmHelp::Layout() {
    RECT client;
    GetClientRect(frmHelp, &client);
    const int border = Scaled(kBorder, dpi_);
    const int buttonWidth = Scaled(kButtonWidth, dpi_);
    const int buttonHeight = Scaled(kButtonHeight, dpi_);
    // Worked upwards from the bottom edge. At the unscaled design size the buttons start at 450 -
    // 4 - 25 = 421, and the memo is 421 - 5 - 4 = 412 high.
    const int buttonTop = client.bottom - border - buttonHeight;
    const int memoHeight = buttonTop - Scaled(kButtonGap, dpi_) - border;
    // A very low window would make the height negative, so it stops at 0.
    MoveWindow(mmoHelp, border, border, client.right - 2 * border, std::max(memoHeight, 0), TRUE);
    MoveWindow(btnLicense, border, buttonTop, buttonWidth, buttonHeight, TRUE);
    MoveWindow(btnClose, client.right - border - buttonWidth, buttonTop, buttonWidth, buttonHeight,
               TRUE);
}

void TfrmHelp::ShowText(std::uint8_t selector) {
    // Any selector other than 1 means the help text; showLicense is stored as 0 or 1 to match.
    const bool license = selector == 1;
    // A multiline edit control breaks lines at CR LF, not at a lone LF.
    SetWindowTextW(mmoHelp, WithCrLf(license ? kLicenseText : kHelpText).c_str());
    // The button names the text it leads to, not the one on show.
    SetWindowTextW(btnLicense, license ? L"Help" : L"License");
    showLicense = license ? 1 : 0;
}

void TfrmHelp::FormShow() {
    ShowText(showLicense);
}

void TfrmHelp::btnLicenseClick() {
    ShowText(showLicense == 0 ? 1 : 0);
}

void TfrmHelp::btnCloseClick() {
    done_ = true;
}

void TfrmHelp::ShowModal() {
    if (!frmHelp) return;
    SetFocus(mmoHelp);
    RunModal(frmHelp, owner_, done_);
}

// Stores the object's address from WM_NCCREATE. Until CreateWindowExW has returned, frmHelp is
// null and messages take the default path, so Layout cannot run before the controls exist.
LRESULT CALLBACK TfrmHelp::WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TfrmHelp*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self || !self->frmHelp) return DefWindowProcW(window, msg, wParam, lParam);
    return self->Handle(msg, wParam, lParam);
}

LRESULT TfrmHelp::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SIZE:
        Layout();
        return 0;
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        // This limit counts the whole window with its frame, not the client area.
        limits->ptMinTrackSize = {Scaled(220, dpi_), Scaled(160, dpi_)};
        return 0;
    }
    // Tells the system's dialog-key handling that Enter presses Close.
    case DM_GETDEFID:
        return MAKELRESULT(idBtnClose, DC_HASDEFID);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case idBtnLicense:
            btnLicenseClick();
            return 0;
        case idBtnClose:
        // Sent for Esc by the dialog-key handling.
        case IDCANCEL:
            btnCloseClick();
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC:
        // A read-only memo is drawn on the window colour, as the design's memo is.
        if (reinterpret_cast<HWND>(lParam) == mmoHelp) {
            // The text's own background and the brush for the rest are set separately; both must
            // match or the lines would show as bands. A read-only edit sends this message instead
            // of WM_CTLCOLOREDIT.
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        break;
    case WM_DPICHANGED: {
        // Set before SetWindowPos, because the WM_SIZE that follows a changed size runs Layout
        // with this value.
        dpi_ = HIWORD(wParam);
        font_ = Font(L"Tahoma", 13, dpi_);
        for (HWND control : {mmoHelp, btnLicense, btnClose})
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(frmHelp, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE:
        // Only sets the flag; the default handling, which would destroy the window, is skipped.
        btnCloseClick();
        return 0;
    }
    return DefWindowProcW(frmHelp, msg, wParam, lParam);
}

void ShowHelpWindow(HWND owner, bool licenceFirst) {
    // Has to outlive the modal showing, as the window keeps its address.
    TfrmHelp frmHelp(owner, licenceFirst ? 1 : 0);
    frmHelp.ShowModal();
}

} // namespace parvex::winui
