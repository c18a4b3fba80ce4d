// The window's controls from one table, the menu, the accelerators, the fonts and the layout,
// all in design pixels at 120 pixels per inch scaled to the window's own DPI.
#include "MainWindow.h"

#include "SizePresets.h"
#include "StoredOptions.h"
#include "WideText.h"
#include "WindowTexts.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cmath>

namespace parvex::winui {

namespace {

constexpr int kDesignWidth = 514;
constexpr int kDesignHeight = 501;

enum Anchor { kFixed, kStretch, kRight };

enum Kind { kGroup, kEdit, kButton, kFolderButton, kRadio, kLabel, kCentredLabel, kMemo, kBar };

// One control of the design: its name, kind, caption, hint and place in design pixels within
// the client area. The order is the tab order.
struct ControlSpec {
    int id;
    const char* name;
    Kind kind;
    const wchar_t* caption;
    const char* hint;
    int x, y, width, height;
    Anchor anchor;
};

// The groups stack from the top: source 0-86, mode 86-210, slice name 210-279, buttons 279-327,
// bar 327-339; the report takes the rest above the status bar.
constexpr ControlSpec kControls[] = {
    {idGbxSourceFile, "gbxSourceFile", kGroup, L"File selected for slicing", nullptr, 0, 0,
     kDesignWidth, 86, kStretch},
    {idTxtSelect, "txtSelect", kEdit, L"",
     "Enter the file to slice (or use the browse button to the right).", 8, 28, 459, 24, kStretch},
    {idBtnSelect, "btnSelect", kFolderButton, L"", "Browse for the file to slice.", 473, 19, 31, 31,
     kRight},
    {idLblFileSize, "lblFileSize", kLabel, L"File Size = ", nullptr, 8, 58, 496, 18, kStretch},
    {idGbxType, "gbxType", kGroup, L"Slice mode", nullptr, 0, 86, kDesignWidth, 124, kStretch},
    {idRdoMaxSize, "rdoMaxSize", kRadio, L"Slice size",
     "The number of slices is determined by slice size.", 8, 114, 187, 20, kFixed},
    {idTxtMaxSize, "txtMaxSize", kEdit, L"",
     "Enter the size in bytes for each slice (last slice will probably be smaller).", 199, 112, 100,
     24, kFixed},
    {idBtnSizePresets, "btnSizePresets", kButton, L"\u25BE", "Common slice sizes.", 301, 112, 20,
     24, kFixed},
    {idRdoCount, "rdoCount", kRadio, L"Number of slices",
     "The size of each slice is determined by the number of slices.", 8, 146, 187, 20, kFixed},
    {idTxtCount, "txtCount", kEdit, L"", "Enter the number of slices.", 199, 143, 100, 24, kFixed},
    {idRdoSingle, "rdoSingle", kRadio, L"Single slice.   First byte:",
     "Cut out a single slice from the selected file.", 8, 177, 187, 20, kFixed},
    {idTxtStartOffset, "txtStartOffset", kEdit, L"", "Starting with and including this byte.", 199,
     175, 100, 24, kFixed},
    {idLblTo, "lblTo", kLabel, L"Last byte:", nullptr, 325, 179, 78, 18, kFixed},
    {idTxtEndOffset, "txtEndOffset", kEdit, L"", "Up to and including this byte.", 405, 175, 100,
     24, kFixed},
    {idGbxSliceName, "gbxSliceName", kGroup, L"File name for slice(s)", nullptr, 0, 210,
     kDesignWidth, 69, kStretch},
    {idTxtSliceName, "txtSliceName", kEdit, L"",
     "Enter the file name for slices (or use the browse button to the right).", 8, 236, 459, 24,
     kStretch},
    {idBtnTarget, "btnTarget", kFolderButton, L"",
     "Browse for (or create) a file name for the slices. ", 473, 229, 31, 31, kRight},
    {idGbxReport, "gbxReport", kGroup, L"Slice report:", nullptr, 6, 345, 502, 0, kStretch},
    {idTxtStats, "txtStats", kMemo, L"", nullptr, 14, 363, 486, 0, kStretch},
    {idBtnSlice, "btnSlice", kButton, L"GO", "Start slicing the file.", 2, 290, 75, 25, kFixed},
    {idLblPercentComplete, "lblPercentComplete", kCentredLabel, L"0%", nullptr, 80, 305, 354, 18,
     kStretch},
    {idBtnExit, "btnExit", kButton, L"Exit", "Exit Parvex.", 437, 290, 75, 25, kRight},
    {idProgBar, "ProgBar", kBar, L"", nullptr, 0, 327, kDesignWidth, 12, kStretch},
};

// The report group and its memo grow down to the status bar: their bottom margins.
constexpr int kReportGroupBottom = 6;
constexpr int kReportMemoBottom = 14;

DWORD StyleOf(Kind kind, int id) {
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    switch (kind) {
    case kGroup:
        return child | BS_GROUPBOX;
    case kEdit:
        return child | WS_TABSTOP | ES_AUTOHSCROLL;
    case kButton:
        return child | WS_TABSTOP | BS_PUSHBUTTON;
    case kFolderButton:
        return child | WS_TABSTOP | BS_PUSHBUTTON | BS_ICON;
    case kRadio:
        return child | WS_TABSTOP | BS_RADIOBUTTON | (id == idRdoMaxSize ? WS_GROUP : 0);
    case kLabel:
        return child | SS_LEFT | SS_NOPREFIX;
    case kCentredLabel:
        // One line always, centred.
        return child | SS_CENTER | SS_NOPREFIX | SS_CENTERIMAGE;
    case kMemo:
        return child | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
               ES_AUTOHSCROLL;
    case kBar:
        return child;
    }
    return child;
}

const wchar_t* ClassOf(Kind kind) {
    switch (kind) {
    case kEdit:
    case kMemo:
        return WC_EDITW;
    case kLabel:
    case kCentredLabel:
        return WC_STATICW;
    case kBar:
        return PROGRESS_CLASSW;
    default:
        return WC_BUTTONW;
    }
}

} // namespace

int TfrmSlc::S(int designPixels) const {
    return static_cast<int>(std::lround(designPixels * scale_));
}

void TfrmSlc::BuildControls() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    for (const ControlSpec& spec : kControls) {
        const DWORD exStyle = spec.kind == kEdit   ? WS_EX_CLIENTEDGE
                              : spec.kind == kMemo ? WS_EX_CLIENTEDGE
                                                   : 0;
        HWND control = ::CreateWindowExW(
            exStyle, ClassOf(spec.kind), spec.caption, StyleOf(spec.kind, spec.id), 0, 0, 0, 0,
            hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), instance, nullptr);
        controls_[spec.name] = control;
        if (spec.hint) hints_[control] = spec.hint;
        ::SetWindowSubclass(control, &TfrmSlc::ControlProc, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    // Each new control goes beneath the ones before it, and a group box beneath the controls
    // inside it, or it paints over them. Group boxes are no tab stops, so the tab order of
    // the rest stays the table's.
    for (const ControlSpec& spec : kControls)
        if (spec.kind == kGroup)
            ::SetWindowPos(Control(spec.name), HWND_BOTTOM, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HWND status =
        ::CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_,
                          reinterpret_cast<HMENU>(INT_PTR{idStatusBar}), instance, nullptr);
    controls_["StatusBar"] = status;
    ::SendMessageW(Control("txtCount"), EM_LIMITTEXT, 5, 0);
    // An edit box takes 32,767 characters unless told otherwise, and appending goes by that
    // limit: the report of a few thousand slices would be cut short.
    ::SendMessageW(Control("txtStats"), EM_SETLIMITTEXT, 0, 0);
    ::SendMessageW(Control("ProgBar"), PBM_SETRANGE32, 0, barMaximum_);
    ::SendMessageW(Control("ProgBar"), PBM_SETSTEP, 1, 0);
    BuildTooltips();
}

// Every control with a hint shows it as a tooltip, except the slice-size field by design; the
// status bar shows the hint of the control under the mouse pointer.
void TfrmSlc::BuildTooltips() {
    tooltips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
    for (const auto& [control, hint] : hints_) {
        if (control == Control("txtMaxSize")) continue;
        std::wstring text = Wide(hint);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = text.data();
        ::SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void TfrmSlc::BuildMenu() {
    menu_ = ::CreateMenu();
    HMENU file = ::CreatePopupMenu();
    ::AppendMenuW(file, MF_STRING, idSelect1, L"&Select\tCtrl+O");
    ::AppendMenuW(file, MF_STRING, idJoin1, L"&Join slices\u2026\tCtrl+J");
    ::AppendMenuW(file, MF_STRING, idVerify1, L"&Verify slices\u2026");
    ::AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(file, MF_STRING, idExit1, L"&Exit\tCtrl+Q");
    ::AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    HMENU options = ::CreatePopupMenu();
    ::AppendMenuW(options, MF_STRING, idChecksums, L"Write checksum file (NAME.sha256)");
    ::AppendMenuW(options, MF_STRING, idJoinScript,
                  L"Write join script for Linux and macOS (NAME.sh)");
    ::AppendMenuW(options, MF_STRING, idRecovery, L"Write recovery files (NAME.par2)");
    recoveryMenu_ = ::CreatePopupMenu();
    int index = 0;
    for (std::uint32_t n : kRecoveryChoices)
        ::AppendMenuW(recoveryMenu_, MF_STRING, idRecoveryCount + index++,
                      Wide(RecoveryChoiceCaption(n)).c_str());
    ::AppendMenuW(options, MF_POPUP, reinterpret_cast<UINT_PTR>(recoveryMenu_),
                  L"Recovery files rebuild");
    ::AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(options), L"&Options");
    HMENU help = ::CreatePopupMenu();
    ::AppendMenuW(help, MF_STRING, idHelp, L"H&elp\tF1");
    ::AppendMenuW(help, MF_STRING, idAbout, L"&About");
    ::AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
    ::SetMenu(hwnd_, menu_);
}

void TfrmSlc::BuildAccelerators() {
    ACCEL keys[] = {
        {FVIRTKEY | FCONTROL, 'O', idSelect1},
        {FVIRTKEY | FCONTROL, 'Q', idExit1},
        {FVIRTKEY | FCONTROL, 'J', idJoin1},
        {FVIRTKEY, VK_F1, idHelp},
    };
    accelerators_ = ::CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
}

// The design's font is 14 pixels high at 120 pixels per inch, its cell height; the face is
// the system's message font, since the design's bitmap face is not scalable.
void TfrmSlc::MakeFonts() {
    if (font_) ::DeleteObject(font_);
    if (reportFont_) ::DeleteObject(reportFont_);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi_);
    LOGFONTW face = metrics.lfMessageFont;
    face.lfHeight = S(14);
    face.lfWidth = 0;
    font_ = ::CreateFontIndirectW(&face);
    LOGFONTW fixed{};
    fixed.lfHeight = S(15);
    fixed.lfCharSet = ANSI_CHARSET;
    fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    wcscpy_s(fixed.lfFaceName, L"Courier New");
    reportFont_ = ::CreateFontIndirectW(&fixed);
    SetFolderPictures();
    for (const auto& [name, control] : controls_)
        ::SendMessageW(control, WM_SETFONT,
                       reinterpret_cast<WPARAM>(name == "txtStats" ? reportFont_ : font_), TRUE);
    if (tooltips_) ::SendMessageW(tooltips_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

// The browse buttons show the system's small open-folder picture at this DPI.
void TfrmSlc::SetFolderPictures() {
    SHSTOCKICONINFO stock{};
    stock.cbSize = sizeof stock;
    if (FAILED(::SHGetStockIconInfo(SIID_FOLDEROPEN, SHGSI_ICONLOCATION, &stock))) return;
    HICON picture = nullptr;
    const int size = ::GetSystemMetricsForDpi(SM_CXSMICON, dpi_);
    ::SHDefExtractIconW(stock.szPath, stock.iIcon, 0, &picture, nullptr, MAKELONG(size, size));
    if (!picture) return;
    if (folderPicture_) ::DestroyIcon(folderPicture_);
    folderPicture_ = picture;
    for (const char* name : {"btnSelect", "btnTarget"})
        ::SendMessageW(Control(name), BM_SETIMAGE, IMAGE_ICON,
                       reinterpret_cast<LPARAM>(folderPicture_));
}

void TfrmSlc::LayOut() {
    RECT client;
    ::GetClientRect(hwnd_, &client);
    const int width = client.right;
    HWND status = Control("StatusBar");
    ::SendMessageW(status, WM_SIZE, 0, 0);
    RECT statusRect;
    ::GetWindowRect(status, &statusRect);
    const int statusTop = client.bottom - (statusRect.bottom - statusRect.top);
    SetStatusParts();
    HDWP moves = ::BeginDeferWindowPos(static_cast<int>(std::size(kControls)));
    for (const ControlSpec& spec : kControls) {
        int x = S(spec.x);
        int w = S(spec.width);
        if (spec.anchor == kStretch) w = width - x - S(kDesignWidth - spec.x - spec.width);
        if (spec.anchor == kRight) x = width - S(kDesignWidth - spec.x);
        int h = S(spec.height);
        if (spec.id == idGbxReport) h = statusTop - S(kReportGroupBottom) - S(spec.y);
        if (spec.id == idTxtStats) h = statusTop - S(kReportMemoBottom) - S(spec.y);
        moves = ::DeferWindowPos(moves, Control(spec.name), nullptr, x, S(spec.y), w, h > 0 ? h : 0,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::EndDeferWindowPos(moves);
    FormResize();
}

void TfrmSlc::SetStatusParts() {
    RECT client;
    ::GetClientRect(hwnd_, &client);
    // The hint on the left, the run's rate and time left on the right.
    int parts[] = {client.right - S(190), -1};
    ::SendMessageW(Control("StatusBar"), SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
}

// The label spans the panel between GO and Exit and centres its text, which is the place the
// design's self-sizing label takes at every resize; a label that resized itself with each
// new text left the old text's edge painted beside the new.
void TfrmSlc::SetPercentCaption(const std::string& text) {
    SetWindowTextUtf8(Control("lblPercentComplete"), text);
}

void TfrmSlc::OnDpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    scale_ = dpi / 120.0;
    MakeFonts();
    ::SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut();
}

// The design's minimum outer size, 534 x 514 at 120 pixels per inch.
void TfrmSlc::OnGetMinMaxInfo(MINMAXINFO& info) const {
    info.ptMinTrackSize.x = S(534);
    info.ptMinTrackSize.y = S(514);
}

void TfrmSlc::ShowHint(HWND control) {
    auto found = hints_.find(control);
    const std::wstring hint = found == hints_.end() ? L"" : Wide(found->second);
    ::SendMessageW(Control("StatusBar"), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(hint.c_str()));
}

// The outer size of the design's client area at this DPI, with the menu bar and the frame.
SIZE DesignOuterSize(double scale, UINT dpi) {
    RECT rect{0, 0, static_cast<LONG>(std::lround(kDesignWidth * scale)),
              static_cast<LONG>(std::lround(kDesignHeight * scale))};
    ::AdjustWindowRectExForDpi(&rect, kMainWindowStyle, TRUE, 0, dpi);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

} // namespace parvex::winui
