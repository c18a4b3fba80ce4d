#pragma once

#include <cstdint>
#include <string>

namespace parvex::win {

// The system's text for a Win32 error code (GetLastError's), in UTF-8, without the line
// break FormatMessage ends it with; the empty text for a code the system has no text for,
// as strerror's twin gives on Linux.
std::string SystemErrorText(std::uint32_t code);

} // namespace parvex::win
