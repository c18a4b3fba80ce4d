#include "SystemText.h"

#include "Utf16.h"

#include <windows.h>

namespace parvex::win {

std::string SystemErrorText(std::uint32_t code) {
    // The longest system texts are a few hundred characters; a longer one is cut by
    // FormatMessage's failure, which gives the empty text, not a torn one.
    wchar_t buffer[4096];
    DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                         0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    if (length == 0 || length >= std::size(buffer)) return {};
    while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' ||
                          buffer[length - 1] == L' '))
        --length;
    return Utf16ToUtf8(std::wstring_view(buffer, length)).value_or(std::string{});
}

} // namespace parvex::win
