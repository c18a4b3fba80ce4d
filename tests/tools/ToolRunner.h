#pragma once

#include "TempDir.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace parvex::test {

struct ToolResult {
    int exitCode = -1; // -1 when the tool did not exit by itself
    int termSignal = 0;
    std::string out;
    std::string err;
};

// Runs parvex-slice with args and waits for it; its standard output and error are captured
// through files, its standard input is /dev/null.
ToolResult RunTool(const std::vector<std::string>& args);
// The same for another program of ours (PARVEX_JOIN_PATH).
ToolResult RunProgram(const std::string& program, const std::vector<std::string>& args);
// Runs the tool with standard input, output and error closed; out and err stay empty.
ToolResult RunToolWithoutStandardStreams(const std::vector<std::string>& args);

// The tool running with its standard output on a pipe that the test reads at its own pace.
// A tool that is not waited for is killed.
class RunningTool {
  public:
    // stalled: the pipe starts full of '#' filler, so the tool's first report line waits
    // until the test reads; the filler comes first in what is read.
    explicit RunningTool(const std::vector<std::string>& args, bool stalled = false);
    RunningTool(const std::string& program, const std::vector<std::string>& args, bool stalled);
    ~RunningTool();
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

    // Reads standard output up to and including the next line feed; empty at its end.
    std::string ReadLine();
    void Signal(int signalNumber);
    // Waits until the tool has a handler for the signal installed; false after a few seconds.
    bool WaitUntilCatching(int signalNumber);
    // Reads standard output to its end and waits; out holds everything not read before.
    ToolResult Wait();

  private:
    TempDir capture_;
    pid_t pid_ = -1;
    int outFd_ = -1;
};

} // namespace parvex::test
