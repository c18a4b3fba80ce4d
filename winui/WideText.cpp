#include "WideText.h"

#include "Utf16.h"

namespace parvex::winui {

std::wstring Wide(const std::string& text) {
    return win::Utf8ToUtf16(text).value_or(std::wstring());
}

std::string Utf8(const std::wstring& text) {
    return win::Utf16ToUtf8(text).value_or(std::string());
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string WindowTextUtf8(HWND window) {
    return Utf8(WindowText(window));
}

void SetWindowTextUtf8(HWND window, const std::string& text) {
    ::SetWindowTextW(window, Wide(text).c_str());
}

} // namespace parvex::winui
