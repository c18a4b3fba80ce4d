#include "CliArgs.h"

#include "SizeSuffix.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace parvex::cli {

const char* const kUsage =
    "usage: parvex-slice [--yes] [--quiet] --size N      SOURCE SLICENAME\n"
    "       parvex-slice [--yes] [--quiet] --count N     SOURCE SLICENAME\n"
    "       parvex-slice [--yes] [--quiet] --range FIRST LAST SOURCE SLICENAME\n"
    "       (each also with [--checksums] [--sh])\n"
    "\n"
    "  --size N            slices of at most N bytes, named SLICENAME.001, .002, ...;\n"
    "                      N may end in K, M, G (powers of 1024, also KiB, MiB, GiB)\n"
    "                      or KB, MB, GB (powers of 1000)\n"
    "  --count N           N slices of nearly equal size, named the same way\n"
    "  --range FIRST LAST  one slice of the bytes FIRST to LAST (zero-based, inclusive),\n"
    "                      named SLICENAME exactly\n"
    "  --yes               answer Yes to the questions (create the target folder,\n"
    "                      overwrite existing slices, go on with too little free\n"
    "                      space); without it they are answered No\n"
    "  --quiet             no progress line on a terminal\n"
    "  --checksums         also write NAME.sha256, the SHA-256 of every slice and of the\n"
    "                      source (check with sha256sum -c)\n"
    "  --sh                also write NAME.sh, a script that joins the slices on Linux\n"
    "                      and macOS (both files: two or more slices, every one whole)\n"
    "  --version           print the version and exit\n"
    "  --help              print this help and exit\n"
    "An option's value may also follow it after '=' (--size=4G).\n"
    "\n"
    "Exit status: 0 every slice written whole, 1 job error, 2 wrong usage, 130 interrupted.\n"
    "A report that cannot be written (a reader that stops early, as in | head -1, or a full\n"
    "disk) is status 1, although the slices are whole.\n";

const char* const kTryHelp = "Try 'parvex-slice --help' for more information.\n";

namespace {

class ArgReader {
  public:
    explicit ArgReader(const std::vector<std::string>& args) : args_(args) {}

    bool AtEnd() const { return next_ >= args_.size(); }
    const std::string& Take() { return args_[next_++]; }
    // The value of an option; whatever stands there is taken, a leading '-' included, so
    // that "--size -5" reaches the engine as the text "-5".
    std::string Value(const std::string& option) {
        if (inline_) return *std::exchange(inline_, std::nullopt);
        if (AtEnd()) throw UsageError("option " + option + " needs a value");
        return Take();
    }
    // "--size=N" gives the option's first value in the same argument.
    void SetInlineValue(std::optional<std::string> value) { inline_ = std::move(value); }
    bool InlineValueLeft() const { return inline_.has_value(); }

  private:
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
    std::optional<std::string> inline_;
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
    } else if (arg == "--checksums") {
        options.checksums = true;
    } else if (arg == "--sh") {
        options.joinScript = true;
    } else if (arg == "--help" || arg == "-h") {
        options.help = true;
    } else if (arg == "--version") {
        options.version = true;
    } else if (arg == "--size") {
        SetMode(options, modeSeen, jmMaxSize, arg);
        options.texts.maxSize = ExpandSizeSuffix(reader.Value(arg));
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

// The option's name; a value after '=' is handed to the reader.
std::string SplitInlineValue(const std::string& arg, ArgReader& reader) {
    std::size_t equals = arg.find('=');
    if (!arg.starts_with("--") || equals == std::string::npos) {
        reader.SetInlineValue(std::nullopt);
        return arg;
    }
    reader.SetInlineValue(arg.substr(equals + 1));
    return arg.substr(0, equals);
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
        } else {
            std::string option = SplitInlineValue(arg, reader);
            if (!TakeOption(option, reader, options, modeSeen))
                throw UsageError("unknown option " + option);
            if (reader.InlineValueLeft()) throw UsageError("option " + option + " takes no value");
        }
    }
    if (options.help || options.version) return options;
    if (!modeSeen) throw UsageError("one of --size, --count and --range must be given");
    if (operands.size() < 2) throw UsageError("SOURCE and SLICENAME must be given");
    if (operands.size() > 2) throw UsageError("unexpected argument " + operands[2]);
    options.texts.source = operands[0];
    options.texts.sliceName = operands[1];
    return options;
}

} // namespace parvex::cli
