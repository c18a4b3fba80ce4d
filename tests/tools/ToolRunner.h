#pragma once

#include "TempDir.h"

#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/types.h>
#endif

namespace parvex::test {

struct ToolResult {
    int exitCode = -1; // -1 when the tool did not exit by itself
    int termSignal = 0;
    std::string out;
    std::string err;
};

// Runs parvex-slice with args and waits for it; its standard output and error are captured
// (through files on POSIX, pipes on Windows), its standard input is the null device.
ToolResult RunTool(const std::vector<std::string>& args);
// Runs the tool as RunTool does, under a file-size limit (POSIX alone has one) of limitBytes and
// with SIGXFSZ at its default, which would kill a program that does not ignore it.
ToolResult RunToolWithFileSizeLimit(const std::vector<std::string>& args, long limitBytes,
                                    const std::string& program = PARVEX_SLICE_PATH);
// The same for another program of ours (PARVEX_JOIN_PATH).
ToolResult RunProgram(const std::string& program, const std::vector<std::string>& args);
#ifdef _WIN32
// Runs the program as RunProgram does, started in folder.
ToolResult RunProgramIn(const std::string& folder, const std::string& program,
                        const std::vector<std::string>& args);
#endif
// Runs the tool with standard input, output and error closed; out and err stay empty.
ToolResult RunToolWithoutStandardStreams(const std::vector<std::string>& args);
#ifndef _WIN32
// Runs the tool with its standard output opened on outPath (a device such as /dev/full);
// out stays empty.
ToolResult RunToolWithOutput(const std::vector<std::string>& args, const std::string& outPath);
// Runs the tool as the user and group uid (when the test runs as root; else as itself).
ToolResult RunToolAs(const std::vector<std::string>& args, uid_t uid);
// Runs the tool with its standard output and error on a pseudo-terminal; out holds what the
// terminal received from both, err stays empty.
ToolResult RunToolOnTerminal(const std::vector<std::string>& args);

// Which of the tool's streams the test reads at its own pace; the other one is captured
// through a file.
enum class Watched {
    Report,         // standard output on a pipe
    ReportTerminal, // standard output on a terminal, where the report is not held back
    StalledErrors,  // standard error on a pipe that starts full of '#' filler, so that the
                    // tool's first question or error waits until the test reads
};

// The tool running with one stream watched by the test. A tool that is not waited for is
// killed.
class RunningTool {
  public:
    // ignored: signals the tool starts with set to be ignored, as nohup leaves SIGHUP.
    explicit RunningTool(const std::vector<std::string>& args, Watched watched = Watched::Report,
                         const std::vector<int>& ignored = {});
    RunningTool(const std::string& program, const std::vector<std::string>& args,
                Watched watched = Watched::Report, const std::vector<int>& ignored = {});
    ~RunningTool();
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

    // Reads the watched stream up to and including the next line feed; empty at its end.
    std::string ReadLine();
    void Signal(int signalNumber);
    // Waits until the tool has a handler for the signal installed; false after a few seconds.
    bool WaitUntilCatching(int signalNumber);
    // Reads the watched stream to its end and waits; it holds everything not read before.
    ToolResult Wait();

  private:
    TempDir capture_;
    Watched watched_;
    pid_t pid_ = -1;
    int watchedFd_ = -1;
};

#endif

} // namespace parvex::test
