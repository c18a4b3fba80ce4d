#pragma once

#include <string>

namespace parvex::win {

// One argument of a command line as CommandLineToArgvW and the C runtime read it back: as it
// is when it holds no space, tab, newline or quote, else quoted, with the backslashes before
// a quote (and before the closing one) doubled.
std::wstring QuotedArgument(const std::wstring& argument);

} // namespace parvex::win
