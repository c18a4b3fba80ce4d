#include "WinHost.h"

#include "WideText.h"

namespace parvex::winui {

namespace {

UINT IconFlag(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return MB_ICONINFORMATION;
    case MsgIcon::Warning:
        return MB_ICONWARNING;
    case MsgIcon::Error:
        return MB_ICONERROR;
    case MsgIcon::Question:
        return MB_ICONQUESTION;
    default:
        return 0;
    }
}

// The engine's texts end their lines with LF; a message box wants CR LF.
std::wstring BoxText(const std::string& text) {
    std::wstring wide;
    for (wchar_t c : Wide(text)) {
        if (c == L'\n' && (wide.empty() || wide.back() != L'\r')) wide += L'\r';
        wide += c;
    }
    return wide;
}

} // namespace

int WinHost::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                        MsgIcon icon) {
    HostBox box{text, caption, buttons, icon};
    if (answerBox) return answerBox(box);
    return ShowHostBox(owner, text, caption, buttons, icon);
}

int ShowHostBox(HWND owner, const std::string& text, const std::string& caption, MsgButtons buttons,
                MsgIcon icon) {
    const bool yesNo = buttons == MsgButtons::YesNo;
    const int pressed = ::MessageBoxW(owner, BoxText(text).c_str(), Wide(caption).c_str(),
                                      (yesNo ? MB_YESNO : MB_OK) | IconFlag(icon));
    if (!yesNo) return mrOk;
    return pressed == IDYES ? mrYes : mrNo;
}

void WinHost::SetEditText(const std::string& controlName, const std::string& text) {
    if (HWND edit = findControl ? findControl(controlName) : nullptr) SetWindowTextUtf8(edit, text);
}

void DispatchOne(MSG& msg, const std::function<bool(MSG&)>& preTranslate) {
    if (preTranslate && preTranslate(msg)) return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

void WinHost::ProcessMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The program's own loop ends on it; put it back for that loop to see.
            quitSeen_ = true;
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchOne(msg, preTranslate);
    }
}

std::intptr_t WindowTarget::HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                          std::intptr_t lParam) {
    return window ? ::SendMessageW(window, msg, static_cast<WPARAM>(wParam), lParam) : 0;
}

} // namespace parvex::winui
