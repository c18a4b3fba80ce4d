#include "JoinArgs.h"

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
    "  --quiet        nothing on standard output when the job succeeds (no report,\n"
    "                 no progress line); warnings and errors still go to standard error\n"
    "  --version      print the version and exit\n"
    "  --help         print this help and exit\n"
    "An option's value may also follow it after '=' (--output=PATH).\n"
    "\n"
    "Exit status: 0 joined (verified where NAME.sha256 is there), or nothing damaged;\n"
    "1 error or damaged slice, 2 wrong usage, 130 interrupted.\n";

JoinOptions ParseJoinArgs(const std::vector<std::string>& args) {
    JoinOptions options;
    // The specs keep references into options, which therefore has to stay in place until
    // ParseOptions returns.
    std::vector<OptionSpec> specs = CommonOptionSpecs(options);
    specs.insert(specs.end(),
                 {Flag("--verify-only", options.verifyOnly), Flag("--repair", options.repair),
                  TextOnce("--output", options.output)});
    std::vector<std::string> operands = ParseOptions(args, specs);
    // Returning before the remaining checks lets "--help" stand without a FILE. An unknown option
    // beside it still raises UsageError, because the whole line has been parsed by then.
    if (options.help || options.version) return options;
    if (options.repair && options.verifyOnly)
        throw UsageError("--repair writes files, --verify-only writes none: give one of them");
    RequireOperands(operands, {"FILE"});
    options.setFile = operands[0];
    return options;
}

} // namespace parvex::cli
