#pragma once

#include "PathStyle.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace parvex {

// Raised by the strict integer conversions for text that is not an integer of the range.
class EConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Raised by ForceDirectories for an empty path.
class EInOutError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Optional sign followed by decimal digits, nothing else; out of range raises.
std::int32_t StrToInt(const std::string& text);
std::int64_t StrToInt64(const std::string& text);

// The path helpers follow the build's own path style unless told another (PathStyle.h).
// Everything up to and including the last separator, or the path's root, or the empty text.
std::string ExtractFilePath(const std::string& path, PathStyle style = kNativePathStyle);
// Everything after the last separator and the root.
std::string ExtractFileName(const std::string& path, PathStyle style = kNativePathStyle);
// name in folder, with a separator between them unless folder is empty, ends in one or is a
// bare drive ("C:").
std::string InFolder(const std::string& folder, const std::string& name,
                     PathStyle style = kNativePathStyle);
// Where the extension of the last component begins (at its last dot), or npos when it has
// none. A last component of "." or ".." names a folder and has no extension.
std::size_t ExtensionStart(const std::string& path, PathStyle style = kNativePathStyle);
// Replaces the part of the last component from its last dot on, or appends.
std::string ChangeFileExt(const std::string& path, const std::string& extension,
                          PathStyle style = kNativePathStyle);

bool DirectoryExists(const std::string& path);
// Creates the folder and its missing parents; false when one cannot be created.
bool ForceDirectories(const std::string& path);
// Removes one file (never a folder); false when it is not removed.
bool DeleteFile(const std::string& path);

// The system's text for an error code.
std::string SysErrorMessage(int code);
// The same, or the empty text for a code the system has no text of its own for.
std::string KnownSysErrorMessage(int code);
// The error code the last failed system call of this thread left, as the functions here
// that answer only true or false leave it; and setting it back.
int LastSystemError();
void SetLastSystemError(int code);

// The user's home folder: $HOME when set and not empty, else the home of the user's
// password entry, else the empty text. The settings and the documents folder both go by it.
std::string HomeFolder();

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path (a relative
// one is to be ignored), else home + "/.config"; empty when there is neither.
std::string UserConfigFolder(const std::string& home);

// Bytes of the well-formed UTF-8 sequence that starts at text[at] (no overlong form, no
// UTF-16 surrogate, nothing beyond U+10FFFF), or 0 when none starts there.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t at);

// The lower case of a Unicode code point by the system's tables, or the code point itself
// where it has none (or the tables cannot be had).
long LowerCaseCodePoint(long codePoint);

// Cuts to at most maxBytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& text, std::size_t maxBytes);

// The machine's physical memory in bytes, or 0 when the system does not tell.
std::uint64_t PhysicalMemoryBytes();

} // namespace parvex
