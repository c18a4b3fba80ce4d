/*
 * Turns the window program's arguments into an action, with a source path or an error text where
 * there is one. WithoutQtOptions drops the options meant for Qt, ParseWindowArgs sorts the rest,
 * and AnswerOnTerminal prints help, version or a usage error and returns the exit status, or
 * nothing when the window is to open. The stripping has to come before the parsing, which would
 * report a Qt option as unrecognized.
 */
#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace parvex {

const char* const kWindowUsage =
    "usage: parvex [FILE]\n"
    "\n"
    "Opens the Parvex window, with FILE as the file to slice when one is given.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Qt's own options, such as -platform or -style, are taken as well.\n";

namespace {

constexpr const char* kTryHelp = "Try 'parvex --help' for more information.\n";

// The browse dialog hands over absolute paths; a relative one would leave the remembered
// folder relative to wherever the program was started.
std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // When the current folder cannot be found out, the path stays as it was given.
    if (ec) return path;
    // Works on the text alone: "a/../b" started in /work becomes /work/b, and symbolic links are
    // not resolved.
    return absolute.lexically_normal().string();
}

// What QGuiApplication, QApplication and the X11 platform take out of the line; Qt accepts
// each with one dash or two.
constexpr std::array<std::string_view, 16> kQtOptionsWithValue{
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "title",         "name",   "qmljsdebugger",
    "widgetcount"};
constexpr std::array<std::string_view, 5> kQtFlags{"reverse", "nograb", "dograb", "sync",
                                                   "testability"};

// The option's name without its dashes and any "=value"; empty for no Qt option.
std::string_view QtOptionName(std::string_view arg) {
    if (arg.size() < 2 || arg[0] != '-') return {};
    // "--style=fusion" and "-style=fusion" both come out as "style".
    arg.remove_prefix(arg[1] == '-' ? 2 : 1);
    return arg.substr(0, arg.find('='));
}

bool Contains(const auto& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

std::vector<std::string> WithoutQtOptions(const std::vector<std::string>& args) {
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            // The "--" is kept with all that follows, so that ParseWindowArgs still sees it and a
            // file named "-style" can be given after it.
            kept.insert(kept.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        const std::string_view name = QtOptionName(args[i]);
        const bool joined = args[i].find('=') != std::string::npos;
        // A flag written with a value, such as "-sync=1", is kept and then reported as
        // unrecognized.
        if (Contains(kQtFlags, name) && !joined) continue;
        if (Contains(kQtOptionsWithValue, name)) {
            // "-style fusion" takes the next word; "-style=fusion" and "-widgetcount" do not.
            if (!joined && name != "widgetcount" && i + 1 < args.size()) ++i;
            continue;
        }
        kept.push_back(args[i]);
    }
    return kept;
}

WindowArgs ParseWindowArgs(const std::vector<std::string>& args) {
    WindowArgs parsed;
    std::vector<std::string> files;
    bool optionsEnd = false;
    for (const std::string& arg : args) {
        // A lone "-" and an empty word count as files too.
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "--help" || arg == "-h") {
            // Returns a fresh result, so a request for help wins over an error found earlier in
            // the line.
            return {WindowArgs::Action::Help, {}, {}};
        } else if (arg == "--version") {
            return {WindowArgs::Action::Version, {}, {}};
        } else if (parsed.error.empty()) {
            // Only the first bad option is kept, but the loop goes on, since a later --help or
            // --version still counts.
            parsed.error = "unrecognized option '" + arg + "'";
        }
    }
    // An option error comes first; of the files "a b c" the message names "b".
    if (parsed.error.empty() && files.size() > 1) parsed.error = "extra operand '" + files[1] + "'";
    if (!parsed.error.empty()) {
        parsed.action = WindowArgs::Action::Usage;
        return parsed;
    }
    // An empty file name opens the window without a source.
    if (!files.empty() && !files[0].empty()) parsed.source = AbsolutePath(files[0]);
    return parsed;
}

std::string WindowVersionLine() {
    // PARVEX_VERSION has to be a string literal, as it is joined to the text at compile time.
    return "parvex (Parvex) " PARVEX_VERSION;
}

std::optional<int> AnswerOnTerminal(const WindowArgs& args, std::FILE* out, std::FILE* err) {
    switch (args.action) {
    case WindowArgs::Action::Help:
        std::fputs(kWindowUsage, out);
        return 0;
    case WindowArgs::Action::Version:
        std::fprintf(out, "%s\n", WindowVersionLine().c_str());
        return 0;
    case WindowArgs::Action::Usage:
        std::fprintf(err, "parvex: %s\n%s", args.error.c_str(), kTryHelp);
        return 2;
    case WindowArgs::Action::Open:
        break;
    }
    return std::nullopt;
}

} // namespace parvex
