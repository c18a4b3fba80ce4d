#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace parvex::cli {

// Wrong usage: the tool prints "TOOL: reason" and a pointer to --help, and exits with 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What every tool takes.
struct ToolOptions {
    bool answerYes = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// One option of a tool's table: its name ("--size"), how many values follow it, and what
// to do with them. A flag (no values) that is given "=value" is wrong usage; an option with
// values takes its first one from "--name=value" or from the next argument, whatever it
// holds, a leading '-' included, so that "--size -5" reaches the engine as the text "-5".
struct OptionSpec {
    std::string name;
    int valueCount = 0;
    std::function<void(const std::vector<std::string>& values)> take;
};

OptionSpec Flag(std::string name, bool& target);
// An option with one value, not empty. Every option with values may be given once.
OptionSpec TextOnce(std::string name, std::string& target);

// --yes, --quiet, --help (-h) and --version.
std::vector<OptionSpec> CommonOptionSpecs(ToolOptions& options);

// Takes the options in args (the program name excluded) through their specs and returns the
// other arguments in order. Options may stand anywhere; "--" ends them, so that a path
// beginning with '-' can be given, and a lone "-" is an operand.
std::vector<std::string> ParseOptions(const std::vector<std::string>& args,
                                      const std::vector<OptionSpec>& specs);

// The operands a tool expects, by name ("SOURCE", "SLICENAME"): fewer or more is wrong usage.
void RequireOperands(const std::vector<std::string>& operands,
                     const std::vector<std::string>& names);

} // namespace parvex::cli
