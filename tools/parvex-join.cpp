#include "CancelSignal.h"
#include "JoinArgs.h"
#include "JoinRun.h"
#include "SliceRun.h"
#include "StandardStreams.h"
#include "TerminalOutput.h"

#include <csignal>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

using namespace parvex::cli;

int main(int argc, char** argv) {
    if (!EnsureStandardDescriptors()) return kExitFailed;
    try {
        JoinOptions options = ParseJoinArgs(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) return PrintInfo(kJoinUsage);
        if (options.version) return PrintInfo("parvex-join (Parvex) " PARVEX_VERSION "\n");
        // A reader of the report that goes away must not kill a half-written join, and
        // neither must a joined file that reaches the file-size limit: the write fails with
        // EFBIG and the join ends with an error instead.
        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGXFSZ, SIG_IGN);
        InstallCancelHandlers();
        TerminalOutput terminal(STDOUT_FILENO, STDERR_FILENO,
                                !options.quiet && ::isatty(STDERR_FILENO) == 1);
        return RunJoinJob(options, terminal);
    } catch (const UsageError& e) {
        WriteAll(STDERR_FILENO, std::string("parvex-join: ") + e.what() + "\n" + kJoinUsage);
        return kExitUsage;
    } catch (const std::exception& e) {
        WriteAll(STDERR_FILENO, std::string("Error: ") + e.what() + "\n");
        return kExitFailed;
    } catch (...) {
        WriteAll(STDERR_FILENO, "Error: An unexpected failure ended the program.\n");
        return kExitFailed;
    }
}
