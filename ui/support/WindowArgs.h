#pragma once

#include <optional>
#include <string>
#include <vector>

namespace parvex {

// What the window program's command line asks for; the same for the Qt window and the
// Windows window.
struct WindowArgs {
    enum class Action { Open, Help, Version, Usage };
    Action action = Action::Open;
    // The file to start with; empty for none.
    std::string source;
    // Wrong usage: the reason.
    std::string error;
};

// The usage both window programs print; the Qt window adds a line about Qt's own options.
extern const char* const kWindowUsageText;

// args excludes the program name. --help and --version win over anything else; "--" ends
// the options. The file is taken as written: each program makes it absolute its own way.
WindowArgs ReadWindowArgs(const std::vector<std::string>& args);

// "parvex (Parvex) 1.0.0.1"
std::string WindowVersionLine();

// What is printed for an answer (the usage, the version line, or the reason of wrong usage
// with the hint at --help), whether it goes to the error stream, and the exit status; nothing
// when the window is to open.
struct WindowArgsAnswer {
    std::string text;
    bool toErrorStream = false;
    int status = 0;
};
std::optional<WindowArgsAnswer> AnswerWindowArgs(const WindowArgs& args, const std::string& usage);

} // namespace parvex
