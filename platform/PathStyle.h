#pragma once

#include <cstddef>
#include <string>

namespace parvex {

// The rules a system's paths follow, as plain text rules: POSIX takes '/' as its only
// separator and '/' as its only root; Windows takes '\' and '/' alike and has drive letters
// ("C:", "C:\"), shares ("\\server\share\") and the "\\?\" and "\\.\" prefixes as roots.
// The build's own system is the default; the other style serves tests of its rules.
enum class PathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

bool IsPathSeparator(char c, PathStyle style = kNativePathStyle);
// The separator the system itself writes.
constexpr char PreferredSeparator(PathStyle style = kNativePathStyle) {
    return style == PathStyle::Windows ? '\\' : '/';
}

// Bytes of the path's root, which the helpers below never cut into: "/" on POSIX; on
// Windows "C:", "C:\", "\", "\\server\share\", "\\?\C:\", "\\?\UNC\server\share\" and
// the like, each with its separator when it has one. 0 for a relative path.
std::size_t PathRootLength(const std::string& path, PathStyle style = kNativePathStyle);

// The drive letter and its colon ("C:") that begin the path, or the empty text.
std::string ExtractFileDrive(const std::string& path, PathStyle style = kNativePathStyle);

// The path without one trailing separator, unless that separator belongs to the root.
std::string DropTrailingSeparator(const std::string& path, PathStyle style = kNativePathStyle);

// True for a name with no folder, drive or root in it, and none of "", "." and "..".
bool IsBareFileName(const std::string& name, PathStyle style = kNativePathStyle);

// Why Windows cannot have a file or folder of this one name (a device's name, a trailing dot
// or space, a character it refuses), as a sentence; empty when it can. The folders "." and
// ".." are names it can have.
std::string WindowsNameRefusal(const std::string& name);

// CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 (and the console's CONIN$ and CONOUT$) in any
// case, with any extension: Windows opens the device instead of a file of that name.
bool IsWindowsDeviceName(const std::string& name);

} // namespace parvex
