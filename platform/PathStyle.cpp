#include "PathStyle.h"

#include "SysUtils.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace parvex {

namespace {

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool HasDrive(std::string_view path) {
    return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

// Where the next separator at or after from stands, or the path's end.
std::size_t SeparatorOrEnd(std::string_view path, std::size_t from) {
    while (from < path.size() && !IsPathSeparator(path[from], PathStyle::Windows))
        ++from;
    return from;
}

// Past the separator at "at", when one stands there.
std::size_t PastSeparator(std::string_view path, std::size_t at) {
    return at < path.size() ? at + 1 : at;
}

// "server\share\" after the two leading separators of a share.
std::size_t ShareRootEnd(std::string_view path, std::size_t server) {
    std::size_t share = PastSeparator(path, SeparatorOrEnd(path, server));
    return PastSeparator(path, SeparatorOrEnd(path, share));
}

std::size_t WindowsRootLength(std::string_view path) {
    auto sep = [&](std::size_t i) {
        return i < path.size() && IsPathSeparator(path[i], PathStyle::Windows);
    };
    if (HasDrive(path)) return sep(2) ? 3 : 2;
    if (!sep(0)) return 0;
    if (!sep(1)) return 1;
    // "\\?\" and "\\.\" hand the rest to the system as it stands: a drive, "UNC\server\share"
    // or a volume's name.
    if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && sep(3)) {
        std::string_view rest = path.substr(4);
        bool unc = rest.size() >= 3 && AsciiLower(rest[0]) == 'u' && AsciiLower(rest[1]) == 'n' &&
                   AsciiLower(rest[2]) == 'c';
        if (unc && (rest.size() == 3 || IsPathSeparator(rest[3], PathStyle::Windows)))
            return ShareRootEnd(path, PastSeparator(path, 7));
        return PastSeparator(path, SeparatorOrEnd(path, 4));
    }
    return ShareRootEnd(path, 2);
}

// The last separator after the root, or npos.
std::size_t LastSeparator(const std::string& path, PathStyle style) {
    std::size_t root = PathRootLength(path, style);
    for (std::size_t i = path.size(); i > root; --i)
        if (IsPathSeparator(path[i - 1], style)) return i - 1;
    return std::string::npos;
}

} // namespace

bool IsPathSeparator(char c, PathStyle style) {
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

std::size_t PathRootLength(const std::string& path, PathStyle style) {
    if (style == PathStyle::Windows) return WindowsRootLength(path);
    return !path.empty() && path[0] == '/' ? 1 : 0;
}

std::string ExtractFileDrive(const std::string& path, PathStyle style) {
    return style == PathStyle::Windows && HasDrive(path) ? path.substr(0, 2) : std::string{};
}

std::string DropTrailingSeparator(const std::string& path, PathStyle style) {
    if (path.size() > PathRootLength(path, style) && IsPathSeparator(path.back(), style))
        return path.substr(0, path.size() - 1);
    return path;
}

bool IsBareFileName(const std::string& name, PathStyle style) {
    if (name.empty() || name == "." || name == "..") return false;
    // A colon after the first character names a stream of a file on Windows.
    if (style == PathStyle::Windows && name.find(':') != std::string::npos) return false;
    return PathRootLength(name, style) == 0 && LastSeparator(name, style) == std::string::npos;
}

std::string ExtractFilePath(const std::string& path, PathStyle style) {
    std::size_t slash = LastSeparator(path, style);
    return path.substr(0, slash == std::string::npos ? PathRootLength(path, style) : slash + 1);
}

std::string ExtractFileName(const std::string& path, PathStyle style) {
    return path.substr(ExtractFilePath(path, style).size());
}

std::string InFolder(const std::string& folder, const std::string& name, PathStyle style) {
    if (folder.empty() || IsPathSeparator(folder.back(), style) ||
        folder == ExtractFileDrive(folder, style))
        return folder + name;
    // The separator the folder already uses, so that a typed "C:/data" stays in one style.
    char separator = PreferredSeparator(style);
    auto used = std::find_if(folder.rbegin(), folder.rend(),
                             [style](char c) { return IsPathSeparator(c, style); });
    if (used != folder.rend()) separator = *used;
    return folder + separator + name;
}

std::size_t ExtensionStart(const std::string& path, PathStyle style) {
    std::size_t nameStart = ExtractFilePath(path, style).size();
    auto dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) return std::string::npos;
    std::string_view last = std::string_view(path).substr(nameStart);
    if (last == "." || last == "..") return std::string::npos;
    return dot;
}

std::string ChangeFileExt(const std::string& path, const std::string& extension, PathStyle style) {
    return path.substr(0, ExtensionStart(path, style)) + extension;
}

bool IsWindowsDeviceName(const std::string& name) {
    static const std::array<std::string_view, 6> kPlain = {"con", "prn",    "aux",
                                                           "nul", "conin$", "conout$"};
    std::string stem = name.substr(0, name.find('.'));
    // Windows ignores spaces after the device name ("CON .txt" is the console too).
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    // The device names are ASCII; only ASCII letters are folded.
    std::transform(stem.begin(), stem.end(), stem.begin(), AsciiLower);
    if (stem.empty()) return false;
    if (std::find(kPlain.begin(), kPlain.end(), stem) != kPlain.end()) return true;
    if (stem.size() < 4 || (stem.compare(0, 3, "com") != 0 && stem.compare(0, 3, "lpt") != 0))
        return false;
    std::string number = stem.substr(3);
    // The superscript digits one to three count as digits there too.
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

std::string WindowsNameRefusal(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return {};
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20)
            return "Windows file names can't hold control characters.";
        if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
            return std::string("Windows file names can't hold the character '") + c + "'.";
    }
    if (IsWindowsDeviceName(name)) return "Windows keeps that name for a device.";
    if (name.back() == '.' || name.back() == ' ')
        return "Windows drops a dot or a space at the end of a name.";
    return {};
}

} // namespace parvex
