// Stands in for the Help, About and join windows in a tree that does not build them yet, so
// that the main window links and its menu commands answer.
#include "Secondary.h"

namespace parvex::winui {

namespace {

void NotBuilt(HWND owner, const wchar_t* window) {
    std::wstring text = std::wstring(window) + L" is not built into this program.";
    ::MessageBoxW(owner, text.c_str(), L"Parvex", MB_OK | MB_ICONINFORMATION);
}

} // namespace

void ShowHelpWindow(HWND owner, bool) {
    NotBuilt(owner, L"The Help window");
}

void ShowAboutWindow(HWND owner) {
    NotBuilt(owner, L"The About box");
}

void ShowJoinWindow(HWND owner, const std::wstring&) {
    NotBuilt(owner, L"The join window");
}

} // namespace parvex::winui
