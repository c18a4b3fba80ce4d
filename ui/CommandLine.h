#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace parvex {

// What the window's command line asks for, once Qt has taken its own options out of it.
struct WindowArgs {
    enum class Action { Open, Help, Version, Usage };
    Action action = Action::Open;
    // The file to start with, made absolute; empty for none.
    std::string source;
    // Wrong usage: the reason.
    std::string error;
};

extern const char* const kWindowUsage;

// args excludes the program name. --help and --version win over anything else, so that they
// work before Qt has looked at the line; "--" ends the options.
WindowArgs ParseWindowArgs(const std::vector<std::string>& args);

// The line without the options Qt takes for itself (-platform NAME, -style=NAME, …), so that
// wrong usage is answered before Qt starts and looks for a display.
std::vector<std::string> WithoutQtOptions(const std::vector<std::string>& args);

// "parvex (Parvex) 1.0.0.1"
std::string WindowVersionLine();

// Prints the usage, the version or the reason of wrong usage, and gives the exit status
// then; nothing when the window is to open.
std::optional<int> AnswerOnTerminal(const WindowArgs& args, std::FILE* out, std::FILE* err);

} // namespace parvex
