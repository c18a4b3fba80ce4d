#include "FileLookup.h"

#include "FolderList.h"
#include "WinCommon.h"

namespace parvex {

namespace {

// Not in every SDK's headers yet.
constexpr ULONG kCaseSensitiveFolder = 0x1; // FILE_CS_FLAG_CASE_SENSITIVE_DIR

} // namespace

int FileLookup::Lstat(const std::string& path, FileInfo& info) const {
    return EntryInfo(path, info);
}

long FileLookup::FileSystemType(const std::string& folder) const {
    return static_cast<long>(win::FileSystemKind(win::FileSystemName(folder)));
}

// Windows matches names without regard to case in every folder, unless the folder was made
// case-sensitive for the Linux subsystem.
bool FileLookup::CaseFoldFlag(const std::string& folder) const {
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (win::OpenForFacts(folder, true, handle) != 0) return true;
    FILE_CASE_SENSITIVE_INFO sensitive{};
    bool folded = !::GetFileInformationByHandleEx(handle, win::kFileCaseSensitiveInfo, &sensitive,
                                                  sizeof sensitive) ||
                  !(sensitive.Flags & kCaseSensitiveFolder);
    ::CloseHandle(handle);
    return folded;
}

std::optional<std::vector<std::string>> FileLookup::List(const std::string& folder) const {
    std::vector<std::string> names;
    if (ListFolder(folder, names) != 0) return std::nullopt;
    return names;
}

// The system counts a name's length in UTF-16 units, the engine in UTF-8 bytes: no byte
// limit holds for every name, so none is given and the create itself refuses one too long.
long FileLookup::NameMax(const std::string& /*folder*/) const {
    return -1;
}

int FileLookup::WriteAccess(const std::string& path) const {
    std::optional<std::wstring> wide = win::WidePath(path);
    if (!wide) return win::LastCode();
    // The attribute is asked first, as FileStream::Create does, for Wine run by root.
    DWORD attributes = ::GetFileAttributesW(wide->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return EACCES;
    // Opened as a slice would be: a file another program holds open for writing is a sharing
    // violation here already, before anything is written.
    HANDLE handle = ::CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return win::LastCode();
    ::CloseHandle(handle);
    return 0;
}

std::string LookupFolder(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    // "C:name" is looked up in the drive's current folder, "C:\name" in its root.
    bool drive = path.size() >= 2 && path[1] == ':';
    if (slash == std::string::npos) return drive ? path.substr(0, 2) : ".";
    if (slash == 0 || (drive && slash == 2)) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

} // namespace parvex
