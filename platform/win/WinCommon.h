#pragma once

#include "FileInfo.h"

#include <cstdint>
#include <optional>
#include <string>

#include <windows.h>

// windows.h names these after its A and W functions; the program's own functions of the same
// names must keep them.
#undef DeleteFile
#undef MessageBox
#undef SendMessage

namespace parvex::win {

// MinGW's headers leave out the two "Ex" classes (their guard can never hold), which shifts
// every later class by two: these are the system's own numbers.
inline constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
inline constexpr auto kFileCaseSensitiveInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(23);

// The error codes the program passes around are the <cerrno> numbers the engine compares
// (ENOENT, EEXIST, EACCES, ...); a Windows error that has no such counterpart travels as
// kSystemErrorBase plus its own number, so that its text still comes from the system.
inline constexpr int kSystemErrorBase = 1 << 20;

// A Windows error (GetLastError's) as the program's error code; 0 stays 0.
int CodeOf(DWORD error);
// The code of the thread's last Windows error.
inline int LastCode() {
    return CodeOf(::GetLastError());
}
// The Windows error a program's error code stands for (a <cerrno> number: the usual one).
DWORD ErrorOf(int code);

// A UTF-8 path as the W functions take it: '/' turned into '\', and a path too long for
// MAX_PATH made absolute under the "\\?\" prefix. None, with the thread's last error set, for
// text that is not UTF-8 or a name with a colon past the drive (a data stream).
std::optional<std::wstring> WidePath(const std::string& path);
// Back from what the system gave, with a "\\?\" prefix it added taken off again.
std::string NarrowPath(std::wstring path);

// An open file's handle kept in FileStream's descriptor field: kernel handles are 32-bit
// values even in a 64-bit process, so the narrowing loses nothing.
inline int DescriptorOfHandle(HANDLE handle) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}
inline HANDLE HandleOfDescriptor(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
}

// Opens a path for its facts only (no data access, every sharing mode): 0 or the error code.
// followLinks false opens a final link or junction itself.
int OpenForFacts(const std::string& path, bool followLinks, HANDLE& handle);
// The facts of an open handle: 0 or the error code.
int InfoOfHandle(HANDLE handle, FileInfo& info);

// The file system's name ("NTFS", "FAT32", "exFAT", ...) of the volume that holds path.
std::wstring FileSystemName(const std::string& path, DWORD* serial = nullptr,
                            DWORD* maxComponent = nullptr, DWORD* flags = nullptr);
// The statfs number the engine's file-system checks know that file system by; 0 for others.
std::int64_t FileSystemKind(const std::wstring& name);

// The writer's lock on a temporary being published (PublishTemp.h): a byte far beyond any
// file's end, so that it never stands in the way of the file's own reads and writes.
bool TakeWriterLock(HANDLE handle);

} // namespace parvex::win
