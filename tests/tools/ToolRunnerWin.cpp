// The tool runner's Windows form: each tool is started by CreateProcessW and its output comes
// back through pipes. Windows has no file-size limit for a process, no signals to send and
// no pseudo-terminals; the tests that need those skip there.
#include "ToolRunner.h"

#include "ChildProcess.h"

#include <stdexcept>

namespace parvex::test {

namespace {

std::vector<std::string> ToolArgv(const std::string& program,
                                  const std::vector<std::string>& args) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

} // namespace

ToolResult RunTool(const std::vector<std::string>& args) {
    return RunProgram(PARVEX_SLICE_PATH, args);
}

ToolResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    return RunProgramIn({}, program, args);
}

ToolResult RunProgramIn(const std::string& folder, const std::string& program,
                        const std::vector<std::string>& args) {
    CapturedChild child(ToolArgv(program, args), folder);
    ToolResult result;
    result.exitCode = child.Wait();
    result.out = child.out();
    result.err = child.err();
    return result;
}

ToolResult RunToolWithFileSizeLimit(const std::vector<std::string>&, long, const std::string&) {
    throw std::logic_error("Windows has no file-size limit for a process");
}

ToolResult RunToolWithoutStandardStreams(const std::vector<std::string>& args) {
    CapturedChild child(ToolArgv(PARVEX_SLICE_PATH, args), {}, false);
    ToolResult result;
    result.exitCode = child.Wait();
    return result;
}

} // namespace parvex::test
