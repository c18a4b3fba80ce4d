#include "FolderList.h"

#include "Utf16.h"
#include "WinCommon.h"

namespace parvex {

int ListFolder(const std::string& folder, std::vector<std::string>& names) {
    std::string pattern = folder.empty() ? "." : folder;
    if (pattern.back() != '/' && pattern.back() != '\\' && pattern.back() != ':') pattern += '\\';
    std::optional<std::wstring> wide = win::WidePath(pattern + "*");
    if (!wide) return win::LastCode();
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileExW(wide->c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                     nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        // A drive's root folder lists no "." nor "..", so an empty one lists nothing at all.
        DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? 0 : win::CodeOf(error);
    }
    int code = 0;
    do {
        std::optional<std::string> name = win::Utf16ToUtf8(entry.cFileName);
        // A name with an unpaired surrogate has no UTF-8 spelling, and no other name may
        // stand for it.
        if (name) names.push_back(std::move(*name));
    } while (::FindNextFileW(find, &entry));
    if (::GetLastError() != ERROR_NO_MORE_FILES) code = win::LastCode();
    ::FindClose(find);
    return code;
}

} // namespace parvex
