#include "CliArgs.h"

#include <cstddef>

namespace parvex::cli {

const char* const kUsage =
    "usage: parvex-slice [--yes] [--quiet] --size N      SOURCE SLICENAME\n"
    "       parvex-slice [--yes] [--quiet] --count N     SOURCE SLICENAME\n"
    "       parvex-slice [--yes] [--quiet] --range FIRST LAST SOURCE SLICENAME\n"
    "\n"
    "  --size N            slices of at most N bytes, named SLICENAME.001, .002, ...\n"
    "  --count N           N slices of nearly equal size, named the same way\n"
    "  --range FIRST LAST  one slice of the bytes FIRST to LAST (zero-based, inclusive),\n"
    "                      named SLICENAME exactly\n"
    "  --yes               answer Yes to the questions (create the target folder,\n"
    "                      overwrite existing slices); without it they are answered No\n"
    "  --quiet             no progress line on a terminal\n"
    "\n"
    "Exit status: 0 every slice written whole, 1 job error, 2 wrong usage, 130 interrupted.\n"
    "A report that cannot be written (a reader that stops early, as in | head -1, or a full\n"
    "disk) is status 1, although the slices are whole.\n";

namespace {

class ArgReader {
  public:
    explicit ArgReader(const std::vector<std::string>& args) : args_(args) {}

    bool AtEnd() const { return next_ >= args_.size(); }
    const std::string& Take() { return args_[next_++]; }
    // The value of an option; whatever stands there is taken, a leading '-' included, so
    // that "--size -5" reaches the engine as the text "-5".
    const std::string& Value(const std::string& option) {
        if (AtEnd()) throw UsageError("option " + option + " needs a value");
        return Take();
    }

  private:
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
};

void SetMode(CliOptions& options, bool& modeSeen, JobMode mode, const std::string& option) {
    if (modeSeen)
        throw UsageError("only one of --size, --count and --range may be given (" + option +
                         " is one too many)");
    modeSeen = true;
    options.texts.mode = mode;
}

// False when arg is not an option.
bool TakeOption(const std::string& arg, ArgReader& reader, CliOptions& options, bool& modeSeen) {
    if (arg == "--yes") {
        options.answerYes = true;
    } else if (arg == "--quiet") {
        options.quiet = true;
    } else if (arg == "--help" || arg == "-h") {
        options.help = true;
    } else if (arg == "--size") {
        SetMode(options, modeSeen, jmMaxSize, arg);
        options.texts.maxSize = reader.Value(arg);
    } else if (arg == "--count") {
        SetMode(options, modeSeen, jmCount, arg);
        options.texts.count = reader.Value(arg);
    } else if (arg == "--range") {
        SetMode(options, modeSeen, jmSingle, arg);
        options.texts.startOffset = reader.Value(arg);
        options.texts.endOffset = reader.Value(arg);
    } else {
        return false;
    }
    return true;
}

bool LooksLikeOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-';
}

} // namespace

CliOptions ParseArgs(const std::vector<std::string>& args) {
    CliOptions options;
    bool modeSeen = false;
    bool optionsEnded = false;
    std::vector<std::string> operands;
    ArgReader reader(args);
    while (!reader.AtEnd()) {
        const std::string& arg = reader.Take();
        if (optionsEnded || !LooksLikeOption(arg)) {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (!TakeOption(arg, reader, options, modeSeen)) {
            throw UsageError("unknown option " + arg);
        }
    }
    if (options.help) return options;
    if (!modeSeen) throw UsageError("one of --size, --count and --range must be given");
    if (operands.size() < 2) throw UsageError("SOURCE and SLICENAME must be given");
    if (operands.size() > 2) throw UsageError("unexpected argument " + operands[2]);
    options.texts.source = operands[0];
    options.texts.sliceName = operands[1];
    return options;
}

} // namespace parvex::cli
