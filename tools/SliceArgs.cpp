#include "SliceArgs.h"

#include "SizeSuffix.h"

#include <functional>
#include <utility>

namespace parvex::cli {

const char* const kSliceUsage =
    "usage: parvex-slice [--yes] [--quiet] --size N      SOURCE SLICENAME\n"
    "       parvex-slice [--yes] [--quiet] --count N     SOURCE SLICENAME\n"
    "       parvex-slice [--yes] [--quiet] --range FIRST LAST SOURCE SLICENAME\n"
    "       (each also with [--checksums] [--sh] [--recovery N])\n"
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
    "  --quiet             nothing on standard output when the job succeeds (no report,\n"
    "                      no progress line); warnings and errors still go to standard\n"
    "                      error\n"
    "  --checksums         also write NAME.sha256, the SHA-256 of every slice and of the\n"
    "                      source (check with sha256sum -c)\n"
    "  --sh                also write NAME.sh, a script that joins the slices on Linux\n"
    "                      and macOS (both files: two or more slices, every one whole)\n"
    "  --recovery N        also write NAME.par2 and recovery volumes that rebuild up to\n"
    "                      N lost or damaged slices (1 <= N <= the number of slices;\n"
    "                      two or more slices); any PAR2 tool reads them\n"
    "  --version           print the version and exit\n"
    "  --help              print this help and exit\n"
    "An option's value may also follow it after '=' (--size=4G).\n"
    "\n"
    "Exit status: 0 every slice written whole, 1 job error, 2 wrong usage, 130 interrupted.\n"
    "A report that cannot be written (a reader that stops early, as in | head -1, or a full\n"
    "disk) is status 1, although the slices are whole.\n";

namespace {

// Each of --size, --count and --range sets the mode; only one may be given.
OptionSpec Mode(std::string name, int valueCount, SliceOptions& options, bool& modeSeen,
                JobMode mode, std::function<void(const std::vector<std::string>&)> take) {
    // modeSeen is captured by reference and shared by the three mode specs, so "--size 5 --count
    // 2" fails at --count, and so does a repeated "--size 5 --size 6". The check comes before
    // anything is stored, which leaves the first mode's texts as they were.
    return {name, valueCount,
            [name, &options, &modeSeen, mode, take](const std::vector<std::string>& values) {
                if (std::exchange(modeSeen, true))
                    throw UsageError("only one of --size, --count and --range may be given (" +
                                     name + " is one too many)");
                options.texts.mode = mode;
                take(values);
            }};
}

// A whole number from 1 up; its upper bound, the number of slices, is the engine's to check
// once the plan is made.
std::uint32_t RecoveryCount(const std::string& text) {
    // Nine digits at most keeps the value at 999999999 or below, which fits 32 bits and cannot
    // make std::stoul throw. Allowing digits only also refuses "-5", "+5" and " 5", which
    // std::stoul would accept.
    const bool digits = !text.empty() && text.size() <= 9 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    // The digit test must come first, since std::stoul throws its own exception on text such as
    // "abc". Zero is refused here in any spelling, "000" included, because 0 in recoveryBlocks
    // means that no recovery files were asked for.
    if (!digits || std::stoul(text) == 0)
        throw UsageError("--recovery needs a whole number of slices from 1 up, not \"" + text +
                         "\"");
    return static_cast<std::uint32_t>(std::stoul(text));
}

std::vector<OptionSpec> SliceOptionSpecs(SliceOptions& o, bool& modeSeen) {
    std::vector<OptionSpec> specs = CommonOptionSpecs(o);
    using Values = const std::vector<std::string>&;
    // The callbacks index v without a size check: TakeOption passes exactly valueCount values, so
    // the count given in each spec must match what its callback reads. --recovery has no seen
    // flag, so the last one given wins.
    specs.insert(
        specs.end(),
        {Flag("--checksums", o.checksums),
         Flag("--sh", o.joinScript),
         {"--recovery", 1, [&o](Values v) { o.recoveryBlocks = RecoveryCount(v[0]); }},
         Mode("--size", 1, o, modeSeen, jmMaxSize,
              [&o](Values v) { o.texts.maxSize = ExpandSizeSuffix(v[0]); }),
         Mode("--count", 1, o, modeSeen, jmCount, [&o](Values v) { o.texts.count = v[0]; }),
         Mode("--range", 2, o, modeSeen, jmSingle, [&o](Values v) {
             o.texts.startOffset = v[0];
             o.texts.endOffset = v[1];
         })});
    return specs;
}

} // namespace

SliceOptions ParseSliceArgs(const std::vector<std::string>& args) {
    SliceOptions options;
    bool modeSeen = false;
    // The table is a temporary that lives until ParseOptions returns; its callbacks refer to
    // options and modeSeen, which outlive it.
    std::vector<std::string> operands = ParseOptions(args, SliceOptionSpecs(options, modeSeen));
    // Help and version need neither a mode nor operands, so they return before those checks.
    if (options.help || options.version) return options;
    if (!modeSeen) throw UsageError("one of --size, --count and --range must be given");
    // This has to wait until the whole line is read, since --recovery may stand before or after
    // --range.
    if (options.recoveryBlocks > 0 && options.texts.mode == jmSingle)
        throw UsageError("--recovery needs two or more slices (--size or --count)");
    RequireOperands(operands, {"SOURCE", "SLICENAME"});
    options.texts.source = operands[0];
    options.texts.sliceName = operands[1];
    return options;
}

} // namespace parvex::cli
