/*
 * Turns the window's command line into an action and, unless that action is to open the window,
 * into the text and exit status to answer with. ReadWindowArgs parses without printing;
 * AnswerWindowArgs takes its result, and an empty optional tells the caller to go on and open the
 * window.
 */
#include "WindowArgs.h"

namespace parvex {

const char* const kWindowUsageText =
    "usage: parvex [FILE]\n"
    "\n"
    "Opens the Parvex window, with FILE as the file to slice when one is given.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

namespace {

constexpr const char* kTryHelp = "Try 'parvex --help' for more information.\n";

} // namespace

WindowArgs ReadWindowArgs(const std::vector<std::string>& args) {
    WindowArgs parsed;
    std::vector<std::string> files;
    bool optionsEnd = false;
    for (const std::string& arg : args) {
        // A lone "-" or an empty argument is too short for an option and counts as a file; after
        // "--" even "--help" does.
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "--help" || arg == "-h") {
            // Returning at once drops an error noted earlier, so "--bad --help" still prints the
            // help with status 0.
            return {WindowArgs::Action::Help, {}, {}};
        } else if (arg == "--version") {
            return {WindowArgs::Action::Version, {}, {}};
        } else if (parsed.error.empty()) {
            parsed.error = "unrecognized option '" + arg + "'";
        }
    }
    // An unrecognized option outranks extra files; for "a b c" the error names b.
    if (parsed.error.empty() && files.size() > 1) parsed.error = "extra operand '" + files[1] + "'";
    if (!parsed.error.empty()) {
        parsed.action = WindowArgs::Action::Usage;
        return parsed;
    }
    if (!files.empty()) parsed.source = files[0];
    return parsed;
}

std::string WindowVersionLine() {
    return "parvex (Parvex) " PARVEX_VERSION;
}

std::optional<WindowArgsAnswer> AnswerWindowArgs(const WindowArgs& args, const std::string& usage) {
    switch (args.action) {
    case WindowArgs::Action::Help:
        return WindowArgsAnswer{usage, false, 0};
    case WindowArgs::Action::Version:
        return WindowArgsAnswer{WindowVersionLine() + "\n", false, 0};
    case WindowArgs::Action::Usage:
        return WindowArgsAnswer{"parvex: " + args.error + "\n" + kTryHelp, true, 2};
    case WindowArgs::Action::Open:
        break;
    }
    return std::nullopt;
}

} // namespace parvex
