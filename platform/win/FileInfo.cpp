/*
 * Answers questions about a path by opening it and asking the handle, so the facts belong to the
 * object that was opened. EntryInfo and TargetInfo share InfoAt and differ only in whether a link
 * is followed. The int functions return 0 or an error code, while RealPath gives an empty text on
 * failure.
 */
#include "FileInfo.h"

#include "WinCommon.h"

#include <vector>

namespace parvex {

namespace {

int InfoAt(const std::string& path, bool followLinks, FileInfo& info) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (int code = win::OpenForFacts(path, followLinks, handle)) return code;
    int code = win::InfoOfHandle(handle, info);
    ::CloseHandle(handle);
    return code;
}

} // namespace

int EntryInfo(const std::string& path, FileInfo& info) {
    return InfoAt(path, false, info);
}

int TargetInfo(const std::string& path, FileInfo& info) {
    return InfoAt(path, true, info);
}

std::string RealPath(const std::string& path) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (win::OpenForFacts(path, true, handle) != 0) return {};
    std::vector<wchar_t> name(MAX_PATH);
    DWORD length = 0;
    for (;;) {
        length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        // On success the length excludes the terminator and is below the buffer size; a buffer too
        // small yields the size needed, terminator included. With 260 units, a path of 300 returns
        // 301, the buffer grows to 302 and the next call fits. A failure returns 0 and also leaves
        // the loop.
        if (length < name.size()) break;
        name.resize(length + 1);
    }
    ::CloseHandle(handle);
    if (length == 0) return {};
    return win::NarrowPath(std::wstring(name.data(), length));
}

int FolderWriteAccess(const std::string& folder) {
    std::optional<std::wstring> wide = win::WidePath(folder);
    if (!wide) return win::LastCode();
    DWORD attributes = ::GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return win::LastCode();
    // FILE_ADD_FILE is the same bit as FILE_WRITE_DATA, so a writable plain file would pass the
    // open below.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ENOTDIR;
    // Opening the folder for adding a file asks its access list exactly what creating one
    // would, and changes nothing. (The read-only attribute means nothing on a folder.)
    HANDLE handle = ::CreateFileW(wide->c_str(), FILE_ADD_FILE | FILE_TRAVERSE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return win::LastCode();
    ::CloseHandle(handle);
    return 0;
}

} // namespace parvex
