#pragma once

#include "TempDir.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace parvex::test {

struct ScriptResult {
    int exitCode = -1; // -1 when it did not exit by itself
    std::string out;
    std::string err;
};

// A program started in a folder of the test's choosing, in a process group of its own so
// that the test can stop it with everything it started; out and err go to files.
class RunningScript {
  public:
    RunningScript(const std::vector<std::string>& argv, const std::string& cwd,
                  const std::string& path) {
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) Child(argv, cwd, path);
        ::setpgid(pid_, pid_);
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
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0)
            if (errno != EINTR) throw std::runtime_error("waitpid failed");
        pid_ = -1;
        ScriptResult result;
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        result.out = ReadFile(capture_ / "out");
        result.err = ReadFile(capture_ / "err");
        return result;
    }

  private:
    [[noreturn]] void Child(const std::vector<std::string>& argv, const std::string& cwd,
                            const std::string& path) {
        ::setpgid(0, 0);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            ::signal(s, SIG_DFL);
        if (!::freopen("/dev/null", "r", stdin) ||
            !::freopen((capture_ / "out").c_str(), "w", stdout) ||
            !::freopen((capture_ / "err").c_str(), "w", stderr) || ::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // The program is found on the test's own PATH; the given one is for what it runs.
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
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }

    TempDir capture_;
    pid_t pid_ = -1;
};

inline ScriptResult RunScript(const std::vector<std::string>& argv, const std::string& cwd,
                              const std::string& path = "/usr/bin:/bin") {
    RunningScript script(argv, cwd, path);
    return script.Wait();
}

} // namespace parvex::test
