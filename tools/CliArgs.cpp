#include "CliArgs.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <utility>

namespace parvex::cli {

namespace {

class ArgReader {
  public:
    explicit ArgReader(const std::vector<std::string>& args) : args_(args) {}

    bool AtEnd() const { return next_ >= args_.size(); }
    const std::string& Take() { return args_[next_++]; }
    std::string Value(const std::string& option) {
        // The inline value is moved out on first use, so an option with two values takes the
        // second from the next argument: "--range=0 99" yields "0", then "99".
        if (inline_) return *std::exchange(inline_, std::nullopt);
        if (AtEnd()) throw UsageError("option " + option + " needs a value");
        return Take();
    }
    // "--name=value" gives the option's first value in the same argument.
    void SetInlineValue(std::optional<std::string> value) { inline_ = std::move(value); }
    bool InlineValueLeft() const { return inline_.has_value(); }

  private:
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
    std::optional<std::string> inline_;
};

bool LooksLikeOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-';
}

// The option's name; a value after '=' is handed to the reader.
std::string SplitInlineValue(const std::string& arg, ArgReader& reader) {
    std::size_t equals = arg.find('=');
    // Only names starting with "--" are split, and at the first '=': "--output=a=b" gives
    // "--output" and "a=b", while "-h=x" stays whole.
    if (!arg.starts_with("--") || equals == std::string::npos) {
        reader.SetInlineValue(std::nullopt);
        return arg;
    }
    reader.SetInlineValue(arg.substr(equals + 1));
    return arg.substr(0, equals);
}

// An option with a value is taken once: a second value would silently replace the first.
// A flag given again asks for what it asked already.
void TakeOption(const std::string& arg, ArgReader& reader, const std::vector<OptionSpec>& specs,
                std::set<std::string>& taken) {
    std::string name = SplitInlineValue(arg, reader);
    auto spec = std::find_if(specs.begin(), specs.end(),
                             [&](const OptionSpec& s) { return s.name == name; });
    if (spec == specs.end()) throw UsageError("unknown option " + name);
    if (spec->valueCount > 0 && !taken.insert(name).second)
        throw UsageError("option " + name + " may be given once");
    std::vector<std::string> values;
    for (int i = 0; i < spec->valueCount; ++i)
        values.push_back(reader.Value(name));
    if (reader.InlineValueLeft()) throw UsageError("option " + name + " takes no value");
    spec->take(values);
}

} // namespace

OptionSpec Flag(std::string name, bool& target) {
    return {std::move(name), 0, [&target](const std::vector<std::string>&) { target = true; }};
}

OptionSpec TextOnce(std::string name, std::string& target) {
    return {name, 1, [name, &target](const std::vector<std::string>& v) {
                // An empty text would leave the default in force unnoticed.
                if (v[0].empty()) throw UsageError("option " + name + " needs a value");
                target = v[0];
            }};
}

std::vector<OptionSpec> CommonOptionSpecs(ToolOptions& options) {
    return {Flag("--yes", options.answerYes), Flag("--quiet", options.quiet),
            Flag("--help", options.help), Flag("-h", options.help),
            Flag("--version", options.version)};
}

std::vector<std::string> ParseOptions(const std::vector<std::string>& args,
                                      const std::vector<OptionSpec>& specs) {
    std::vector<std::string> operands;
    bool optionsEnded = false;
    ArgReader reader(args);
    std::set<std::string> taken;
    while (!reader.AtEnd()) {
        const std::string& arg = reader.Take();
        if (optionsEnded || !LooksLikeOption(arg))
            operands.push_back(arg);
        else if (arg == "--")
            optionsEnded = true;
        else
            TakeOption(arg, reader, specs, taken);
    }
    return operands;
}

void RequireOperands(const std::vector<std::string>& operands,
                     const std::vector<std::string>& names) {
    if (operands.size() > names.size())
        throw UsageError("unexpected argument " + operands[names.size()]);
    if (operands.size() == names.size()) return;
    std::string missing;
    // Lists every expected name, even one that was given: a lone SOURCE still yields "SOURCE and
    // SLICENAME must be given".
    for (std::size_t i = 0; i < names.size(); ++i)
        missing += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    throw UsageError(missing + " must be given");
}

} // namespace parvex::cli
