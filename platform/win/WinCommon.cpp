#include "WinCommon.h"

#include "Utf16.h"

#include <cerrno>
#include <vector>
#include <winioctl.h>

namespace parvex::win {

namespace {

struct ErrorPair {
    DWORD error;
    int code;
};

// The first entry of each <cerrno> number is the one it turns back into.
constexpr ErrorPair kErrors[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_BAD_PATHNAME, ENOENT},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_NETWORK_ACCESS_DENIED, EACCES},
    {ERROR_CANNOT_MAKE, EACCES},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_BUFFER_OVERFLOW, ENAMETOOLONG},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_IO_DEVICE, EIO},
    {ERROR_CRC, EIO},
    {ERROR_READ_FAULT, EIO},
    {ERROR_WRITE_FAULT, EIO},
    {ERROR_SECTOR_NOT_FOUND, EIO},
    {ERROR_PRIVILEGE_NOT_HELD, EPERM},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_NEGATIVE_SEEK, EINVAL},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_NOT_SUPPORTED, ENOTSUP},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
};

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

} // namespace

int CodeOf(DWORD error) {
    if (error == ERROR_SUCCESS) return 0;
    for (const ErrorPair& pair : kErrors)
        if (pair.error == error) return pair.code;
    return kSystemErrorBase + static_cast<int>(error & 0xFFFF);
}

DWORD ErrorOf(int code) {
    if (code >= kSystemErrorBase) return static_cast<DWORD>(code - kSystemErrorBase);
    for (const ErrorPair& pair : kErrors)
        if (pair.code == code) return pair.error;
    return code == 0 ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
}

namespace {

// A colon past the drive names a file's alternate data stream ("x:y" is the stream y of the
// file x): a name the program would write to without anyone seeing it. The prefixes of the
// long and the device forms keep their own.
bool NamesAStream(const std::string& path) {
    std::size_t from = 0;
    if (path.rfind("\\\\?\\", 0) == 0 || path.rfind("\\\\.\\", 0) == 0) from = 4;
    std::size_t colon = path.find(':', from);
    if (colon == from + 1) colon = path.find(':', colon + 1);
    return colon != std::string::npos;
}

} // namespace

std::optional<std::wstring> WidePath(const std::string& path) {
    if (NamesAStream(path)) {
        ::SetLastError(ERROR_INVALID_NAME);
        return std::nullopt;
    }
    std::optional<std::wstring> wide = Utf8ToUtf16(path);
    if (!wide) {
        ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return std::nullopt;
    }
    for (wchar_t& c : *wide)
        if (c == L'/') c = L'\\';
    // Below MAX_PATH, less room for the 8.3 name a folder must still take, the usual rules
    // apply; beyond it only the prefixed form works where the system is not long-path aware.
    if (wide->size() < MAX_PATH - 12 || StartsWith(*wide, L"\\\\?\\")) return wide;
    DWORD needed = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
    if (needed == 0) return wide;
    std::wstring full(needed, L'\0');
    DWORD got = ::GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
    if (got == 0 || got >= needed) return wide;
    full.resize(got);
    if (StartsWith(full, L"\\\\.\\")) return full;
    if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string NarrowPath(std::wstring path) {
    if (StartsWith(path, L"\\\\?\\UNC\\"))
        path = L"\\\\" + path.substr(8);
    else if (StartsWith(path, L"\\\\?\\"))
        path = path.substr(4);
    return Utf16ToUtf8(path).value_or(std::string{});
}

int OpenForFacts(const std::string& path, bool followLinks, HANDLE& handle) {
    std::optional<std::wstring> wide = WidePath(path);
    if (!wide) return LastCode();
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    handle = ::CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, flags, nullptr);
    return handle == INVALID_HANDLE_VALUE ? LastCode() : 0;
}

namespace {

// Windows counts from 1601 in units of 100 ns.
FileTime TimeOf(const FILETIME& time) {
    constexpr std::int64_t kUnixEpoch = 116444736000000000LL;
    std::int64_t ticks =
        (static_cast<std::int64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime) - kUnixEpoch;
    std::int64_t seconds = ticks / 10000000;
    std::int64_t rest = ticks % 10000000;
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    return {seconds, rest * 100};
}

bool IsLinkTag(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag))
        return false;
    return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK ||
            tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

} // namespace

int InfoOfHandle(HANDLE handle, FileInfo& info) {
    BY_HANDLE_FILE_INFORMATION facts{};
    DWORD type = ::GetFileType(handle);
    if (type != FILE_TYPE_DISK) {
        // Devices (NUL, CON, COM1) and pipes: no file facts, and no file to write.
        if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return LastCode();
        info = FileInfo{};
        info.kind = FileKind::Other;
        return 0;
    }
    if (!::GetFileInformationByHandle(handle, &facts)) return LastCode();
    info = FileInfo{};
    if ((facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(handle))
        info.kind = FileKind::Link;
    else if (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        info.kind = FileKind::Folder;
    else
        info.kind = FileKind::Regular;
    info.size = static_cast<std::int64_t>(static_cast<std::uint64_t>(facts.nFileSizeHigh) << 32 |
                                          facts.nFileSizeLow);
    info.id = {facts.dwVolumeSerialNumber,
               static_cast<std::uint64_t>(facts.nFileIndexHigh) << 32 | facts.nFileIndexLow};
    info.modified = TimeOf(facts.ftLastWriteTime);
    // Windows keeps one permission of its own here: the read-only attribute.
    FileMode all = info.kind == FileKind::Folder ? 0777 : 0666;
    info.mode = (facts.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (all & 0555) : all;
    return 0;
}

std::wstring FileSystemName(const std::string& path, DWORD* serial, DWORD* maxComponent,
                            DWORD* flags) {
    std::optional<std::wstring> wide = WidePath(path.empty() ? "." : path);
    if (!wide) return {};
    std::vector<wchar_t> root(wide->size() + MAX_PATH + 1);
    if (!::GetVolumePathNameW(wide->c_str(), root.data(), static_cast<DWORD>(root.size())))
        return {};
    wchar_t name[MAX_PATH + 1] = {};
    DWORD serialNumber = 0, component = 0, systemFlags = 0;
    if (!::GetVolumeInformationW(root.data(), nullptr, 0, &serialNumber, &component, &systemFlags,
                                 name, MAX_PATH + 1))
        return {};
    if (serial) *serial = serialNumber;
    if (maxComponent) *maxComponent = component;
    if (flags) *flags = systemFlags;
    return name;
}

std::int64_t FileSystemKind(const std::wstring& name) {
    // The numbers statfs gives for the same file systems on Linux.
    if (name == L"FAT" || name == L"FAT12" || name == L"FAT16" || name == L"FAT32") return 0x4d44;
    if (name == L"exFAT") return 0x2011BAB0;
    if (name == L"NTFS") return 0x5346544e;
    return 0;
}

} // namespace parvex::win
