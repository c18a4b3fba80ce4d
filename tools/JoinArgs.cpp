#include "JoinArgs.h"

#include <cstddef>

namespace parvex::cli {

const char* const kJoinUsage =
    "usage: parvex-join [--yes] [--quiet] [--verify-only | --repair] [--output PATH] FILE\n"
    "\n"
    "  FILE           any file of a slice set: a slice (NAME.001, NAME.002, ...),\n"
    "                 NAME.bat, NAME.sh, NAME.sha256, NAME.par2 or NAME.volA+B.par2\n"
    "  --output PATH  the joined file (a folder: the set's name for it in that folder);\n"
    "                 without it, the name the set gives, beside the slices\n"
    "  --verify-only  check the slices (and the joined file, if it is there) against\n"
    "                 NAME.sha256 without writing anything; with recovery files\n"
    "                 (NAME.par2), name what is missing or damaged and whether they can\n"
    "                 rebuild it\n"
    "  --repair       also write the slices rebuilt from the recovery files back\n"
    "                 beside the set\n"
    "  --yes          answer Yes to the question to overwrite an existing joined file;\n"
    "                 without it the question is answered No\n"
    "  --quiet        no progress line on a terminal\n"
    "  --version      print the version and exit\n"
    "  --help         print this help and exit\n"
    "\n"
    "Exit status: 0 joined (verified where NAME.sha256 is there), or nothing damaged;\n"
    "1 error or damaged slice, 2 wrong usage, 130 interrupted.\n";

namespace {

// False when arg is not an option of this tool.
bool TakeOption(const std::string& arg, const std::vector<std::string>& args, std::size_t& next,
                JoinOptions& options) {
    if (arg == "--yes") {
        options.answerYes = true;
    } else if (arg == "--quiet") {
        options.quiet = true;
    } else if (arg == "--verify-only") {
        options.verifyOnly = true;
    } else if (arg == "--repair") {
        options.repair = true;
    } else if (arg == "--help" || arg == "-h") {
        options.help = true;
    } else if (arg == "--version") {
        options.version = true;
    } else if (arg == "--output") {
        if (next >= args.size() || args[next].empty())
            throw UsageError("option --output needs a path");
        if (!options.output.empty()) throw UsageError("option --output may be given once");
        options.output = args[next++];
    } else {
        return false;
    }
    return true;
}

} // namespace

JoinOptions ParseJoinArgs(const std::vector<std::string>& args) {
    JoinOptions options;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t next = 0; next < args.size();) {
        const std::string& arg = args[next++];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-')
            operands.push_back(arg);
        else if (arg == "--")
            optionsEnded = true;
        else if (!TakeOption(arg, args, next, options))
            throw UsageError("unknown option " + arg);
    }
    if (options.help || options.version) return options;
    if (options.repair && options.verifyOnly)
        throw UsageError("--repair writes files, --verify-only writes none: give one of them");
    if (operands.empty()) throw UsageError("FILE must be given");
    if (operands.size() > 1) throw UsageError("unexpected argument " + operands[1]);
    options.setFile = operands[0];
    return options;
}

} // namespace parvex::cli
