#include "SmallFile.h"

#include "FileInfo.h"
#include "WinCommon.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace parvex {

bool EntryExists(const std::string& path) {
    FileInfo info;
    return !path.empty() && EntryInfo(path, info) == 0;
}

SmallFileResult ReadSmallFile(const std::string& path, void* buffer, std::size_t size) {
    std::optional<std::wstring> wide = win::WidePath(path);
    if (!wide) return {SmallFileRead::Failed, 0, win::LastCode()};
    // Backup semantics open a folder too, so that it is told apart as no regular file.
    HANDLE handle = ::CreateFileW(wide->c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        int code = win::LastCode();
        if (code == ENOENT || code == ENOTDIR) return {SmallFileRead::Missing};
        return {SmallFileRead::Failed, 0, code};
    }
    FileInfo info;
    SmallFileResult result{SmallFileRead::Failed};
    if (int code = win::InfoOfHandle(handle, info)) {
        result.code = code;
    } else if (!info.IsRegular()) {
        result.status = SmallFileRead::NotRegular;
    } else if (static_cast<std::uint64_t>(info.size) > size) {
        result.status = SmallFileRead::TooLarge;
    } else {
        // One byte more than fits tells a file that grew since the size check.
        std::vector<char> bytes(size + 1);
        std::size_t got = 0;
        bool failed = false;
        while (got < bytes.size()) {
            DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1 << 30));
            DWORD read = 0;
            if (!::ReadFile(handle, bytes.data() + got, want, &read, nullptr)) {
                result.code = win::LastCode();
                failed = true;
                break;
            }
            if (read == 0) break;
            got += read;
        }
        if (!failed && got > size) {
            result.status = SmallFileRead::TooLarge;
        } else if (!failed) {
            if (got > 0) std::memcpy(buffer, bytes.data(), got);
            result = {SmallFileRead::Done, got};
        }
    }
    ::CloseHandle(handle);
    return result;
}

} // namespace parvex
