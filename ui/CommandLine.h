#pragma once

#include "WindowArgs.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace parvex {

// The shared usage with the line about Qt's own options.
extern const char* const kWindowUsage;

// ReadWindowArgs, once Qt has taken its own options out of the line, with the file made
// absolute.
WindowArgs ParseWindowArgs(const std::vector<std::string>& args);

// The line without the options Qt takes for itself (-platform NAME, -style=NAME, …), so that
// wrong usage is answered before Qt starts and looks for a display.
std::vector<std::string> WithoutQtOptions(const std::vector<std::string>& args);

// Prints the usage, the version or the reason of wrong usage, and gives the exit status
// then; nothing when the window is to open.
std::optional<int> AnswerOnTerminal(const WindowArgs& args, std::FILE* out, std::FILE* err);

} // namespace parvex
