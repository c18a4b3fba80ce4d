#pragma once

#include <windows.h>

#include <string>

namespace parvex::winui {

// The program keeps UTF-8 inside; the controls hold UTF-16. Text that has no exact
// counterpart (an unpaired surrogate typed or pasted into a box) comes back empty, which the
// job input refuses like a missing value.
std::wstring Wide(const std::string& text);
std::string Utf8(const std::wstring& text);

// A window's text, in full.
std::wstring WindowText(HWND window);
std::string WindowTextUtf8(HWND window);
void SetWindowTextUtf8(HWND window, const std::string& text);

} // namespace parvex::winui
