#include "SysUtils.h"

#include "SystemText.h"
#include "Utf16.h"
#include "WinCommon.h"

#include <cstdlib>
#include <cstring>
#include <shlobj.h>

namespace parvex {

namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR wide = nullptr;
    std::string folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &wide)))
        folder = win::Utf16ToUtf8(wide).value_or(std::string{});
    ::CoTaskMemFree(wide);
    return folder;
}

} // namespace

bool DirectoryExists(const std::string& path) {
    if (path.empty()) return false;
    std::optional<std::wstring> wide = win::WidePath(path);
    if (!wide) return false;
    DWORD attributes = ::GetFileAttributesW(wide->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const std::string& path) {
    if (path.empty()) throw EInOutError("Unable to create directory");
    std::string dir = path;
    std::size_t root = PathRootLength(dir);
    while (dir.size() > std::max<std::size_t>(root, 1) && IsPathSeparator(dir.back()))
        dir.pop_back();
    if (DirectoryExists(dir)) return true;
    // A drive or share that is not there cannot be made.
    if (dir.size() <= root) {
        ::SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::string parent = ExtractFilePath(dir);
    if (!parent.empty() && parent != dir && !ForceDirectories(parent)) return false;
    std::optional<std::wstring> wide = win::WidePath(dir);
    if (!wide) return false;
    if (::CreateDirectoryW(wide->c_str(), nullptr)) return true;
    DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS && DirectoryExists(dir)) return true;
    ::SetLastError(error);
    return false;
}

bool DeleteFile(const std::string& path) {
    std::optional<std::wstring> wide = win::WidePath(path);
    if (!wide) return false;
    DWORD attributes = ::GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // A link to a folder is a folder entry here; it is not a file to delete.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // The name goes at once even while the file is open (a slice being cleaned up after a
    // failed write), as unlink does, so that the name can be made again straight away.
    // Windows before 10 and file systems other than NTFS delete only on the last close.
    HANDLE handle =
        ::CreateFileW(wide->c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        FILE_DISPOSITION_INFO_EX dispose{};
        dispose.Flags = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS;
        bool deleted = ::SetFileInformationByHandle(handle, win::kFileDispositionInfoEx, &dispose,
                                                    sizeof dispose) != 0;
        DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        if (deleted) return true;
        ::SetLastError(error);
    }
    return ::DeleteFileW(wide->c_str()) != 0;
}

std::string SysErrorMessage(int code) {
    std::string text = KnownSysErrorMessage(code);
    if (!text.empty()) return text;
    return code >= win::kSystemErrorBase
               ? "System error " + std::to_string(code - win::kSystemErrorBase)
               : std::string(std::strerror(code));
}

std::string KnownSysErrorMessage(int code) {
    DWORD error = win::ErrorOf(code);
    // A <cerrno> number with no Windows error of its own has the C library's text.
    if (code > 0 && code < win::kSystemErrorBase && error == ERROR_GEN_FAILURE)
        return code < 200 ? std::string(std::strerror(code)) : std::string{};
    return win::SystemErrorText(error);
}

int LastSystemError() {
    return win::LastCode();
}

void SetLastSystemError(int code) {
    ::SetLastError(win::ErrorOf(code));
}

std::string HomeFolder() {
    const char* home = std::getenv("USERPROFILE");
    if (home && *home) return home;
    return KnownFolder(FOLDERID_Profile);
}

// The user's roaming application data: what a configuration folder is on Windows.
std::string UserConfigFolder(const std::string& /*home*/) {
    return KnownFolder(FOLDERID_RoamingAppData);
}

long LowerCaseCodePoint(long codePoint) {
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return codePoint;
    wchar_t in[2];
    int length = 1;
    if (codePoint >= 0x10000) {
        in[0] = static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
        in[1] = static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        length = 2;
    } else {
        in[0] = static_cast<wchar_t>(codePoint);
    }
    wchar_t out[4] = {};
    int got = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, in, length, out, 4, nullptr,
                              nullptr, 0);
    if (got == 1 && length == 1) return out[0];
    if (got == 2 && length == 2 && out[0] >= 0xD800 && out[0] <= 0xDBFF)
        return 0x10000 + ((static_cast<long>(out[0]) - 0xD800) << 10) + (out[1] - 0xDC00);
    return codePoint;
}

std::uint64_t PhysicalMemoryBytes() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!::GlobalMemoryStatusEx(&status)) return 0;
    return status.ullTotalPhys;
}

} // namespace parvex
