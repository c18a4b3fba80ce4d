#pragma once
#include <string>
#include <windows.h>
namespace parvex::winui {
// Help; with licenceFirst the licence page is shown first (the first start).
void ShowHelpWindow(HWND owner, bool licenceFirst);
void ShowAboutWindow(HWND owner);
// Modeless; setFile may be empty.
void ShowJoinWindow(HWND owner, const std::wstring& setFile);
} // namespace parvex::winui
