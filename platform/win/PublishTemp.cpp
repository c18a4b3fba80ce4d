#include "PublishTemp.h"

#include "FolderList.h"
#include "WinCommon.h"

#include <cstdio>
#include <random>

namespace parvex {

namespace win {

namespace {

constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

} // namespace

bool TakeWriterLock(HANDLE handle) {
    OVERLAPPED where{};
    where.OffsetHigh = kLockOffsetHigh;
    return ::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                        &where) != 0;
}

} // namespace win

namespace {

constexpr char kPrefix[] = ".parvex-";
constexpr char kSuffix[] = ".tmp";

// The process is gone for sure only when the system says there is no such process; one we
// may not open (another user's) lives.
bool ProcessGone(std::int64_t pid) {
    if (pid <= 0 || pid > 0xFFFFFFFFLL) return false;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                   static_cast<DWORD>(pid));
    // ERROR_INVALID_PARAMETER is the system's word for an id no process has.
    if (!process) return ::GetLastError() == ERROR_INVALID_PARAMETER;
    // A process that has ended but whose handle someone still holds is gone too.
    bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

// Open, check and lock, then delete through the same handle: the lock is free only when no
// writer holds the file open any more, and the file deleted is the one that was checked.
bool RemoveIfAbandoned(const std::string& path) {
    std::optional<std::wstring> wide = win::WidePath(path);
    if (!wide) return false;
    HANDLE handle = ::CreateFileW(wide->c_str(), GENERIC_READ | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FileInfo info;
    FILE_DISPOSITION_INFO dispose{};
    // The member took the name of windows.h's DeleteFile macro.
    dispose.DeleteFileW = TRUE;
    bool removed =
        win::InfoOfHandle(handle, info) == 0 && info.IsRegular() && win::TakeWriterLock(handle) &&
        ::SetFileInformationByHandle(handle, FileDispositionInfo, &dispose, sizeof dispose);
    ::CloseHandle(handle);
    return removed;
}

} // namespace

std::string TemporaryName(const std::string& folder) {
    static std::mt19937 random{std::random_device{}()};
    char name[64];
    std::snprintf(name, sizeof name, "%s%lu-%08x%s", kPrefix,
                  static_cast<unsigned long>(::GetCurrentProcessId()),
                  static_cast<unsigned>(random()), kSuffix);
    return folder + name;
}

int ClearAbandonedTemporaries(const std::string& folder) {
    std::vector<std::string> names;
    ListFolder(folder.empty() ? "." : folder, names);
    int removed = 0;
    for (const std::string& name : names) {
        std::int64_t writer = 0;
        if (!IsTemporaryName(name, writer) || !ProcessGone(writer)) continue;
        removed += RemoveIfAbandoned(folder + name);
    }
    return removed;
}

} // namespace parvex
