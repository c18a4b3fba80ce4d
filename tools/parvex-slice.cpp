#include "CancelSignal.h"
#include "CliArgs.h"
#include "SliceRun.h"
#include "StandardStreams.h"
#include "TerminalOutput.h"

#include <csignal>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

using namespace parvex::cli;

namespace {

int UsageFailure(const std::string& reason) {
    WriteAll(STDERR_FILENO, "parvex-slice: " + reason + "\n" + kTryHelp);
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    if (!EnsureStandardDescriptors()) return kExitFailed;
    try {
        CliOptions options = ParseArgs(std::vector<std::string>(argv + 1, argv + argc));
        // A reader of the report that goes away must not kill a half-written job, and
        // neither must a slice that reaches the file-size limit: the write fails with
        // EFBIG and the job ends with an error instead.
        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGXFSZ, SIG_IGN);
        if (options.help) return PrintInfo(kUsage);
        if (options.version) return PrintInfo("parvex-slice (Parvex) " PARVEX_VERSION "\n");
        InstallCancelHandlers();
        TerminalOutput terminal(STDOUT_FILENO, STDERR_FILENO,
                                !options.quiet && ::isatty(STDERR_FILENO) == 1,
                                ::isatty(STDOUT_FILENO) != 1);
        return RunSliceJob(options, terminal);
    } catch (const UsageError& e) {
        return UsageFailure(e.what());
    } catch (const std::exception& e) {
        WriteAll(STDERR_FILENO, std::string("Error: ") + e.what() + "\n");
        return kExitFailed;
    } catch (...) {
        WriteAll(STDERR_FILENO, "Error: An unexpected failure ended the program.\n");
        return kExitFailed;
    }
}
