/*
 * Shows a modal About box made of five child controls and a picture drawn with GDI calls. The
 * constructor creates the window, reads its dpi_, then builds and places the controls; ShowModal
 * hands the window and done_ to RunModal. Messages come in through WndProc, which finds the object
 * and passes them to Handle. Places and fonts depend on dpi_, so a change of it means new fonts, a
 * new layout and a repaint.
 */
#include "AboutWindow.h"

#include "AboutTexts.h"
#include "ShellOpen.h"

#include <exception>

namespace parvex::winui {

namespace {

constexpr const wchar_t* kAboutClass = L"TAboutBox";
// The design's client area, at 120 pixels per inch.
constexpr int kClientWidth = 367;
constexpr int kClientHeight = 262;
// These two hold edges, not sizes: 356 - 10 makes the panel 346 wide, and 208 - 10 makes it 198
// high.
constexpr RECT kPanel1{10, 10, 356, 208};
constexpr RECT kProgramIcon{19, 17, 151, 120};

// The program's picture, 130 x 101 design pixels: a sheet with cut lines on the left, its
// three slices on the right. Drawn rather than loaded, so that no image file ships.
void DrawSheet(HDC dc, const RECT& at, int dpi) {
    auto S = [dpi](int pixels) { return Scaled(pixels, dpi); };
    const int x = at.left;
    const int y = at.top;
    HPEN outline = CreatePen(PS_SOLID, S(2), RGB(40, 60, 90));
    HBRUSH paper = CreateSolidBrush(RGB(250, 250, 245));
    // The former pen and brush are kept because a GDI object must not be deleted while it is
    // selected; they go back before the deletes below.
    HGDIOBJ oldPen = SelectObject(dc, outline);
    HGDIOBJ oldBrush = SelectObject(dc, paper);
    // Five corners, as the upper right one is cut off between (42, 8) and (54, 20); Polygon draws
    // the closing side itself.
    const POINT sheet[] = {{x + S(8), y + S(8)},
                           {x + S(42), y + S(8)},
                           {x + S(54), y + S(20)},
                           {x + S(54), y + S(92)},
                           {x + S(8), y + S(92)}};
    Polygon(dc, sheet, 5);
    // Two strokes, down and then right, turn the cut corner into a folded one.
    MoveToEx(dc, x + S(42), y + S(8), nullptr);
    LineTo(dc, x + S(42), y + S(20));
    LineTo(dc, x + S(54), y + S(20));
    // A dashed pen made by CreatePen is dashed only at width 1, so this width is not scaled.
    HPEN cut = CreatePen(PS_DASH, 1, RGB(200, 40, 40));
    // The pen replaced here is outline, so the return value is not needed; oldPen is still the one
    // to restore.
    SelectObject(dc, cut);
    for (int line : {36, 64}) {
        MoveToEx(dc, x + S(4), y + S(line), nullptr);
        LineTo(dc, x + S(58), y + S(line));
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(cut);
    DeleteObject(outline);
    DeleteObject(paper);
}

void DrawSlices(HDC dc, const RECT& at, int dpi, HFONT font) {
    auto S = [dpi](int pixels) { return Scaled(pixels, dpi); };
    const COLORREF colours[] = {RGB(70, 130, 200), RGB(90, 170, 110), RGB(230, 160, 50)};
    HPEN outline = CreatePen(PS_SOLID, 1, RGB(40, 60, 90));
    HGDIOBJ oldPen = SelectObject(dc, outline);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    for (int i = 0; i < 3; ++i) {
        // Each slice sits 6 to the right of and 28 below the one before. For i = 2 the box runs
        // from (82, 66) to (130, 90), which just reaches the right edge of the 130-wide picture.
        RECT slice{at.left + S(70 + i * 6), at.top + S(10 + i * 28), at.left + S(118 + i * 6),
                   at.top + S(34 + i * 28)};
        HBRUSH fill = CreateSolidBrush(colours[i]);
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        RoundRect(dc, slice.left, slice.top, slice.right, slice.bottom, S(6), S(6));
        // The fill must leave the device context before it can be deleted, so this is done in
        // every round.
        SelectObject(dc, oldBrush);
        DeleteObject(fill);
        wchar_t name[8];
        // Gives .001 to .003: four characters and the terminating zero, within the 8 of the
        // buffer.
        wsprintfW(name, L".%03d", i + 1);
        DrawTextW(dc, name, -1, &slice, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    DeleteObject(outline);
}

} // namespace

// The window starts at size 0 by 0, since its resolution can be read only once it exists;
// CenterOver gets the scaled client size afterwards. The object's address goes along as the
// creation parameter for WndProc to store.
TAboutBox::TAboutBox(HWND owner) : owner_(owner), host_(nullptr) {
    RegisterWindowClass(kAboutClass, WndProc, true);
    // A dialog frame: fixed size, no minimise or maximise button.
    AboutBox = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kAboutClass, L"About",
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, CW_USEDEFAULT,
                               CW_USEDEFAULT, 0, 0, owner, nullptr, Instance(), this);
    // AboutBox stays null after a failed creation, and ShowModal then returns at once.
    if (!AboutBox) return;
    host_.SetWindow(AboutBox);
    // Must come before BuildControls, whose fonts are made for this dpi_.
    dpi_ = WindowDpi(AboutBox);
    BuildControls();
    CenterOver(AboutBox, owner, Scaled(kClientWidth, dpi_), Scaled(kClientHeight, dpi_));
    Layout();
    SetWindowTextW(lblVersion, Wide(kVersionText).c_str());
}

// Controls hold only the font handle they were given. When this runs again after BuildControls,
// each control needs a WM_SETFONT with its new font, as WM_DPICHANGED does.
void TAboutBox::MakeFonts() {
    font_ = Font(L"MS Sans Serif", 14, dpi_);
    nameFont_ = Font(L"Courier New", 28, dpi_, true, false, true);
    linkFont_ = Font(L"Courier New", 13, dpi_, false, true, true);
}

void TAboutBox::BuildControls() {
    MakeFonts();
    lblProductName =
        MakeControl(AboutBox, L"STATIC", L"Parvex", SS_LEFT, idLblProductName, nameFont_.get());
    lblVersion = MakeControl(AboutBox, L"STATIC", L"", SS_LEFT, idLblVersion, font_.get());
    lblCopyright = MakeControl(AboutBox, L"STATIC", Wide(kCopyrightLine).c_str(), SS_CENTER,
                               idLblCopyright, font_.get());
    // Without SS_NOTIFY a static control sends no STN_CLICKED, and the address would not react to
    // the mouse.
    lblWebLink = MakeControl(AboutBox, L"STATIC", Wide(kMakerWebAddress).c_str(),
                             SS_CENTER | SS_NOTIFY, idLblWebLink, linkFont_.get());
    OKButton = MakeControl(AboutBox, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, idOKButton,
                           font_.get());
}

// Scales the edges rather than the size, so that rectangles sharing a design edge also share the
// pixel edge whatever the rounding. (174, 56, 176, 18) is scaled from the edges 174, 56, 350 and
// 74.
RECT TAboutBox::DesignRect(int left, int top, int width, int height) const {
    return {Scaled(left, dpi_), Scaled(top, dpi_), Scaled(left + width, dpi_),
            Scaled(top + height, dpi_)};
}

// The design's places; the copyright line and the address are centred in the panel, so that
// a longer text than the design's still fits.
void TAboutBox::Layout() {
    auto place = [this](HWND control, const RECT& r) {
        MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    };
    place(lblProductName, DesignRect(174, 19, 176, 36));
    place(lblVersion, DesignRect(174, 56, 176, 18));
    place(lblCopyright, DesignRect(14, 136, 338, 18));
    place(lblWebLink, DesignRect(14, 165, 338, 18));
    place(OKButton, DesignRect(137, 222, 92, 30));
}

void TAboutBox::Paint() {
    PAINTSTRUCT ps;
    // BeginPaint also marks the area as painted; without it the system would keep sending
    // WM_PAINT.
    HDC dc = BeginPaint(AboutBox, &ps);
    RECT panel = DesignRect(kPanel1.left, kPanel1.top, kPanel1.right - kPanel1.left,
                            kPanel1.bottom - kPanel1.top);
    // Raised inner and lowered outer bevel.
    DrawEdge(dc, &panel, BDR_RAISEDINNER | BDR_SUNKENOUTER, BF_RECT);
    RECT icon =
        DesignRect(kProgramIcon.left, kProgramIcon.top, kProgramIcon.right - kProgramIcon.left,
                   kProgramIcon.bottom - kProgramIcon.top);
    // The 130 x 101 picture centred in its 132 x 103 frame.
    RECT picture{icon.left + Scaled(1, dpi_), icon.top + Scaled(1, dpi_),
                 icon.left + Scaled(131, dpi_), icon.top + Scaled(102, dpi_)};
    HBRUSH back = CreateSolidBrush(RGB(225, 232, 240));
    FillRect(dc, &picture, back);
    DeleteObject(back);
    DrawSheet(dc, picture, dpi_);
    // Made anew for each painting, so it follows dpi_, and it outlives the drawing that selects
    // it.
    Font sliceFont(L"Tahoma", 11, dpi_, true);
    DrawSlices(dc, picture, dpi_, sliceFont.get());
    EndPaint(AboutBox, &ps);
}

void TAboutBox::lblWebLinkClick() {
    try {
        ShellOpen(kMakerWebAddress, host_);
    } catch (const std::exception& e) {
        // Nothing may leave a window's handler; the box stays open either way.
        host_.MessageBox(e.what(), "System Error", MsgButtons::Ok, MsgIcon::Error);
    }
}

void TAboutBox::ShowModal() {
    if (!AboutBox) return;
    SetFocus(OKButton);
    RunModal(AboutBox, owner_, done_);
}

// The creation parameter arrives with WM_NCCREATE and is kept in the window's user data. AboutBox
// is assigned only when CreateWindowExW returns, so messages sent during creation take the default
// path and Handle never runs on a half-built box.
LRESULT CALLBACK TAboutBox::WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TAboutBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self || !self->AboutBox) return DefWindowProcW(window, msg, wParam, lParam);
    return self->Handle(msg, wParam, lParam);
}

LRESULT TAboutBox::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        Paint();
        return 0;
    // The system's dialog-key handling asks this to learn which button Enter presses; a window
    // class of our own has to answer for itself.
    case DM_GETDEFID:
        return MAKELRESULT(idOKButton, DC_HASDEFID);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case idOKButton:
        // IDCANCEL is what dialog-key handling sends for Esc, so Esc closes the box like OK.
        case IDCANCEL:
            done_ = true;
            return 0;
        case idLblWebLink:
            if (HIWORD(wParam) == STN_CLICKED) lblWebLinkClick();
            return 0;
        }
        break;
    case WM_SETCURSOR:
        // wParam is the window under the mouse; a child passes this message to its parent first.
        // TRUE ends the handling, else the arrow would be set again.
        if (reinterpret_cast<HWND>(wParam) == lblWebLink) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        if (reinterpret_cast<HWND>(lParam) == lblWebLink) SetTextColor(dc, RGB(0, 0, 204));
        // The brush fills the label's background. It belongs to the system and must not be
        // deleted.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_DPICHANGED: {
        // Set first, because MakeFonts, Layout and the painting all read it.
        dpi_ = HIWORD(wParam);
        MakeFonts();
        SendMessageW(lblProductName, WM_SETFONT, reinterpret_cast<WPARAM>(nameFont_.get()), TRUE);
        SendMessageW(lblWebLink, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont_.get()), TRUE);
        for (HWND control : {lblVersion, lblCopyright, OKButton})
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(AboutBox, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // Handle has no WM_SIZE case, so the controls move only through this call.
        Layout();
        InvalidateRect(AboutBox, nullptr, TRUE);
        return 0;
    }
    case WM_CLOSE:
        // Returning 0 without the default handling keeps the window from being destroyed here;
        // only the flag is set.
        done_ = true;
        return 0;
    }
    return DefWindowProcW(AboutBox, msg, wParam, lParam);
}

void ShowAboutWindow(HWND owner) {
    // The window stores this object's address, so the object has to live until the modal showing
    // ends.
    TAboutBox AboutBox(owner);
    AboutBox.ShowModal();
}

} // namespace parvex::winui
