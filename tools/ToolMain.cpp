#include "ToolMain.h"

#include "CancelSignal.h"
#include "Console.h"
#include "Signals.h"
#include "SliceRun.h"
#include "StandardStreams.h"

#include <exception>

namespace parvex::cli {

namespace {

int UsageFailure(const ToolInfo& tool, const std::string& reason) {
    const std::string name = tool.name;
    WriteAll(kStandardError,
             name + ": " + reason + "\nTry '" + name + " --help' for more information.\n");
    return kExitUsage;
}

int Run(const ToolInfo& tool, const ParsedRun& parsed) {
    // A reader of the report that goes away must not kill a half-written job, and neither
    // must a file that reaches the file-size limit: the write fails with EFBIG and the job
    // ends with an error instead.
    IgnoreBrokenPipe();
    IgnoreFileSizeLimit();
    if (parsed.options.help) return PrintInfo(tool.usage);
    if (parsed.options.version)
        return PrintInfo(std::string(tool.name) + " (Parvex) " PARVEX_VERSION "\n");
    InstallCancelHandlers();
    TerminalOutput terminal(
        kStandardOutput, kStandardError, !parsed.options.quiet && IsTerminal(kStandardError),
        tool.holdReportOffTerminal && !IsTerminal(kStandardOutput), parsed.options.quiet);
    return parsed.run(terminal);
}

} // namespace

int ToolMain(const ToolInfo& tool, int argc, char** argv, const RunParser& parse) {
    if (!EnsureStandardDescriptors()) return kExitFailed;
    try {
        return Run(tool, parse(std::vector<std::string>(argv + 1, argv + argc)));
    } catch (const UsageError& e) {
        return UsageFailure(tool, e.what());
    } catch (const std::exception& e) {
        WriteAll(kStandardError, std::string("Error: ") + e.what() + "\n");
        return kExitFailed;
    } catch (...) {
        WriteAll(kStandardError, "Error: An unexpected failure ended the program.\n");
        return kExitFailed;
    }
}

} // namespace parvex::cli
