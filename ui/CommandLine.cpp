#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace parvex {

namespace {

const std::string kQtUsage = std::string(kWindowUsageText) +
                             "\n"
                             "Qt's own options, such as -platform or -style, are taken as well.\n";

} // namespace

const char* const kWindowUsage = kQtUsage.c_str();

namespace {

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
    WindowArgs parsed = ReadWindowArgs(args);
    if (parsed.action == WindowArgs::Action::Open && !parsed.source.empty())
        parsed.source = AbsolutePath(parsed.source);
    return parsed;
}

std::optional<int> AnswerOnTerminal(const WindowArgs& args, std::FILE* out, std::FILE* err) {
    const std::optional<WindowArgsAnswer> answer = AnswerWindowArgs(args, kWindowUsage);
    if (!answer) return std::nullopt;
    std::fputs(answer->text.c_str(), answer->toErrorStream ? err : out);
    return answer->status;
}

} // namespace parvex
