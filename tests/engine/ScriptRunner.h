#pragma once

#include "TempDir.h"

#include <string>
#include <vector>
#ifndef _WIN32
#include "ChildProcess.h"

#include <csignal>
#endif

namespace parvex::test {

struct ScriptResult {
    int exitCode = -1; // -1 when it did not exit by itself
    std::string out;
    std::string err;
};

#ifdef _WIN32

// The scripts these tests run are POSIX shell commands and sha256sum, which Windows has not.
#define SKIP_WITHOUT_POSIX_TOOLS()                                                                 \
    GTEST_SKIP() << "sha256sum and a POSIX shell are not part of Windows"

// Never reached: every test that runs a script skips first.
inline ScriptResult RunScript(const std::vector<std::string>&, const std::string&,
                              const std::string& = {}) {
    return {-1, "", "no POSIX shell on Windows"};
}

#else

#define SKIP_WITHOUT_POSIX_TOOLS() static_cast<void>(0)

// A program started in a folder of the test's choosing, in a process group of its own so
// that the test can stop it with everything it started; out and err go to files.
class RunningScript {
  public:
    RunningScript(const std::vector<std::string>& argv, const std::string& cwd,
                  const std::string& path) {
        ProgramSetup setup;
        setup.argv = argv;
        setup.searchPath = true;
        setup.env = Environment(path);
        setup.streams[0] = StreamSetup::NullInput();
        setup.streams[1] = StreamSetup::Capture(capture_ / "out", 0666);
        setup.streams[2] = StreamSetup::Capture(capture_ / "err", 0666);
        setup.cwd = cwd;
        setup.ownGroup = true;
        pid_ = StartProgram(setup);
    }
    ~RunningScript() {
        if (pid_ > 0) {
            Kill(SIGKILL);
            Wait();
        }
    }
    RunningScript(const RunningScript&) = delete;
    RunningScript& operator=(const RunningScript&) = delete;

    void Kill(int signalNumber) { ::kill(-pid_, signalNumber); }

    ScriptResult Wait() {
        ChildExit exit = WaitForChild(pid_);
        pid_ = -1;
        ScriptResult result;
        result.exitCode = exit.exitCode;
        result.out = ReadFile(capture_ / "out");
        result.err = ReadFile(capture_ / "err");
        return result;
    }

  private:
    // The test's environment with path as PATH, for what the program runs.
    static std::vector<std::string> Environment(const std::string& path) {
        std::vector<std::string> env;
        bool locale = false;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.starts_with("LANG=") || entry.starts_with("LC_ALL=") ||
                entry.starts_with("LC_CTYPE="))
                locale = true;
            if (!entry.starts_with("PATH=")) env.push_back(entry);
        }
        env.push_back("PATH=" + path);
        // yash reads a script in the locale's encoding and refuses UTF-8 names under the
        // POSIX locale, which a fresh minimal system leaves in force; a user's terminal has
        // a UTF-8 locale.
        if (!locale) env.push_back("LANG=C.UTF-8");
        return env;
    }

    TempDir capture_;
    pid_t pid_ = -1;
};

inline ScriptResult RunScript(const std::vector<std::string>& argv, const std::string& cwd,
                              const std::string& path = "/usr/bin:/bin") {
    RunningScript script(argv, cwd, path);
    return script.Wait();
}

#endif

} // namespace parvex::test
