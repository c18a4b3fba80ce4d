#pragma once

#include "CliArgs.h"
#include "TerminalOutput.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace parvex::cli {

// What sets one command-line tool apart from the other.
struct ToolInfo {
    const char* name; // "parvex-slice"
    const char* usage;
    // Report lines held back and written in blocks when standard output is not a terminal.
    bool holdReportOffTerminal = false;
};

// The parsed arguments: the options every tool has, and the run they ask for.
struct ParsedRun {
    ToolOptions options;
    std::function<int(TerminalOutput&)> run;
};

using RunParser = std::function<ParsedRun(const std::vector<std::string>& args)>;

// The whole life of a tool: standard descriptors, arguments, --help and --version, signals,
// the terminal, the run and the exit status. Wrong usage is "TOOL: reason" and a pointer to
// --help on standard error and status 2. Never throws.
int ToolMain(const ToolInfo& tool, int argc, char** argv, const RunParser& parse);

template <class Options>
int ToolMain(const ToolInfo& tool, int argc, char** argv,
             Options (*parse)(const std::vector<std::string>&),
             int (*run)(const Options&, TerminalOutput&)) {
    return ToolMain(tool, argc, argv, [parse, run](const std::vector<std::string>& args) {
        auto options = std::make_shared<const Options>(parse(args));
        return ParsedRun{
            *options, [options, run](TerminalOutput& terminal) { return run(*options, terminal); }};
    });
}

} // namespace parvex::cli
