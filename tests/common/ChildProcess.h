#pragma once

#ifdef _WIN32

#include "ArgumentQuoting.h"
#include "Utf16.h"

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace parvex::test {

// Windows has no fork: a program is started whole, by its command line, and its standard
// streams are handles the test gives it.

// Test arguments are UTF-8 the test wrote itself.
inline std::wstring WideText(const std::string& utf8) {
    return win::Utf8ToUtf16(utf8).value();
}

inline std::wstring CommandLineOf(const std::vector<std::string>& argv) {
    std::wstring line;
    for (const std::string& arg : argv)
        line += (line.empty() ? L"" : L" ") + win::QuotedArgument(WideText(arg));
    return line;
}

// A started program whose standard output and error come back through pipes; standard
// input is the NUL device. Both pipes are drained while it runs, so that it never waits on a
// full pipe.
class CapturedChild {
  public:
    // argv[0] is the program's path. withStreams false starts it with no standard handles.
    explicit CapturedChild(const std::vector<std::string>& argv, const std::string& cwd = {},
                           bool withStreams = true) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE outWrite = nullptr, errWrite = nullptr, input = nullptr;
        if (withStreams) {
            if (!::CreatePipe(&outRead_, &outWrite, &inherit, 0) ||
                !::CreatePipe(&errRead_, &errWrite, &inherit, 0))
                throw std::runtime_error("pipe failed");
            // The test's ends stay out of the child.
            ::SetHandleInformation(outRead_, HANDLE_FLAG_INHERIT, 0);
            ::SetHandleInformation(errRead_, HANDLE_FLAG_INHERIT, 0);
            input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_EXISTING, 0, nullptr);
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = outWrite;
        startup.hStdError = errWrite;
        PROCESS_INFORMATION process{};
        std::wstring application = WideText(argv.at(0));
        std::wstring line = CommandLineOf(argv);
        std::wstring folder = WideText(cwd);
        BOOL started = ::CreateProcessW(
            application.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
            folder.empty() ? nullptr : folder.c_str(), &startup, &process);
        DWORD error = ::GetLastError();
        for (HANDLE h : {outWrite, errWrite, input})
            if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
        if (!started) {
            Close();
            throw std::runtime_error("cannot start " + argv[0] + " (error " +
                                     std::to_string(error) + ")");
        }
        ::CloseHandle(process.hThread);
        process_ = process.hProcess;
        if (outRead_) outReader_ = std::thread([this] { Drain(outRead_, out_); });
        if (errRead_) errReader_ = std::thread([this] { Drain(errRead_, err_); });
    }
    ~CapturedChild() {
        if (process_) {
            ::TerminateProcess(process_, 1);
            Wait();
        }
        Close();
    }
    CapturedChild(const CapturedChild&) = delete;
    CapturedChild& operator=(const CapturedChild&) = delete;

    // Waits for the program and both pipes' ends; the exit code.
    int Wait() {
        if (outReader_.joinable()) outReader_.join();
        if (errReader_.joinable()) errReader_.join();
        if (!process_) return exitCode_;
        ::WaitForSingleObject(process_, INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(process_, &code);
        ::CloseHandle(process_);
        process_ = nullptr;
        exitCode_ = static_cast<int>(code);
        return exitCode_;
    }
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

  private:
    static void Drain(HANDLE pipe, std::string& text) {
        char buffer[4096];
        DWORD n = 0;
        while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0)
            text.append(buffer, n);
    }
    void Close() {
        for (HANDLE* h : {&outRead_, &errRead_})
            if (*h) {
                ::CloseHandle(*h);
                *h = nullptr;
            }
    }

    HANDLE process_ = nullptr;
    HANDLE outRead_ = nullptr;
    HANDLE errRead_ = nullptr;
    std::thread outReader_, errReader_;
    std::string out_, err_;
    int exitCode_ = -1;
};

} // namespace parvex::test

#else

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace parvex::test {

// What work returned in a forked child, and how the child ended.
struct ChildResult {
    // False when prepare failed (work then did not run) or no child could be started.
    bool prepared = false;
    std::string text;
    // The child ended by itself rather than by a signal.
    bool exited = false;
    int termSignal = 0;
};

// Runs prepare, then work, in a forked child, so that what they change (limits, mounts,
// the user) stays there; work's text comes back through a pipe.
inline ChildResult RunInChild(const std::function<bool()>& prepare,
                              const std::function<std::string()>& work) {
    ChildResult result;
    int fds[2];
    if (::pipe(fds) != 0) return result;
    pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return result;
    }
    if (child == 0) {
        ::close(fds[0]);
        // The first byte says whether work ran.
        std::string text = prepare() ? "1" + work() : "0";
        ssize_t ignored = ::write(fds[1], text.data(), text.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) == child) {
        result.exited = WIFEXITED(status);
        result.termSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    result.prepared = !text.empty() && text[0] == '1';
    if (result.prepared) result.text = text.substr(1);
    return result;
}

// The user the tests drop to when they run as root, since root writes into read-only files.
constexpr uid_t kNobody = 65534;

// Runs fn in a child process inside folder, as kNobody when the tests run as root, and returns
// the text it produced. folder and everything in it become kNobody's; it must lie where that
// user can reach it (TempDir::Base::ReachableByAll), as the child never leaves it.
inline std::string RunWithoutPrivileges(const std::string& folder,
                                        const std::function<std::string()>& fn) {
    if (::geteuid() == 0) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
            if (::lchown(e.path().c_str(), kNobody, kNobody) != 0) return "chown failed";
        if (::chown(folder.c_str(), kNobody, kNobody) != 0) return "chown failed";
    }
    ChildResult child = RunInChild(
        [&folder] {
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                return false;
            // The working folder of the test run may be closed to that user.
            return ::chdir(folder.c_str()) == 0;
        },
        fn);
    return child.prepared ? child.text : "no child without privileges could be started";
}

// How one of a started program's standard streams is set up.
struct StreamSetup {
    enum class Kind { Inherit, Closed, Open, Dup };
    Kind kind = Kind::Inherit;
    std::string path;
    int flags = 0;
    mode_t mode = 0;
    int fd = -1;

    static StreamSetup Closed() { return Make(Kind::Closed); }
    static StreamSetup Open(const std::string& path, int flags, mode_t mode = 0) {
        StreamSetup s = Make(Kind::Open);
        s.path = path;
        s.flags = flags;
        s.mode = mode;
        return s;
    }
    static StreamSetup NullInput() { return Open("/dev/null", O_RDONLY); }
    // A file the stream is written to, created afresh.
    static StreamSetup Capture(const std::string& path, mode_t mode = 0600) {
        return Open(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
    }
    // A copy of a descriptor of the test's, or of a stream set up before this one.
    static StreamSetup Dup(int fd) {
        StreamSetup s = Make(Kind::Dup);
        s.fd = fd;
        return s;
    }

  private:
    static StreamSetup Make(Kind kind) {
        StreamSetup s;
        s.kind = kind;
        return s;
    }
};

// A program to start in a child process, and what the child changes before it runs it.
struct ProgramSetup {
    std::vector<std::string> argv; // argv[0] is the program
    // argv[0] is looked up on the test's own PATH (env's is for what the program runs).
    bool searchPath = false;
    std::optional<std::vector<std::string>> env; // the test's own when not given
    StreamSetup streams[3];
    std::string cwd; // the test's own when empty
    // Left ignored; the cancel signals start at their defaults otherwise, and none is blocked,
    // whatever the test runner inherited.
    std::vector<int> ignoredSignals;
    bool ownGroup = false;      // a process group of its own, to be stopped as a whole
    long fileSizeLimit = -1;    // RLIMIT_FSIZE in bytes, none when negative
    std::optional<uid_t> user;  // the user and group to run as, when the test runs as root
    int setupFailureExit = 126; // the exit status when the child cannot be set up
};

// How a child ended.
struct ChildExit {
    int exitCode = -1; // -1 when it did not exit by itself
    int termSignal = 0;
};

inline ChildExit WaitForChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    ChildExit result;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
    return result;
}

// Starts the program and returns the child's process id. When the child could not be set up
// or the program could not be run, the child ends with setupFailureExit or 127 and, where
// failed is given, *failed is true.
inline pid_t StartProgram(const ProgramSetup& setup, bool* failed = nullptr) {
    // Everything is made ready before the fork: the child of a threaded test makes only
    // async-signal-safe calls.
    std::vector<std::string> argStrings = setup.argv;
    std::vector<char*> argv;
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = setup.env.value_or(std::vector<std::string>{});
    std::vector<char*> envp;
    for (std::string& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char* const* childEnv = setup.env ? envp.data() : environ;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        auto fail = [&report](int code) {
            int error = errno;
            ssize_t ignored = ::write(report[1], &error, sizeof error);
            (void)ignored;
            ::_exit(code);
        };
        if (setup.ownGroup) ::setpgid(0, 0);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ})
            ::signal(s, SIG_DFL);
        for (int s : setup.ignoredSignals)
            ::signal(s, SIG_IGN);
        if (setup.fileSizeLimit >= 0) {
            rlimit limit{static_cast<rlim_t>(setup.fileSizeLimit),
                         static_cast<rlim_t>(setup.fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) fail(setup.setupFailureExit);
        }
        for (int target = 0; target < 3; ++target) {
            const StreamSetup& stream = setup.streams[target];
            if (stream.kind == StreamSetup::Kind::Closed) {
                ::close(target);
            } else if (stream.kind == StreamSetup::Kind::Dup) {
                if (::dup2(stream.fd, target) < 0) fail(setup.setupFailureExit);
            } else if (stream.kind == StreamSetup::Kind::Open) {
                int fd = ::open(stream.path.c_str(), stream.flags, stream.mode);
                if (fd < 0) fail(setup.setupFailureExit);
                if (fd != target) {
                    if (::dup2(fd, target) < 0) fail(setup.setupFailureExit);
                    ::close(fd);
                }
            }
        }
        if (setup.user && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(*setup.user) != 0 ||
             ::setuid(*setup.user) != 0))
            fail(setup.setupFailureExit);
        // The working folder of the test run may be closed to the program's user.
        if (!setup.cwd.empty() && ::chdir(setup.cwd.c_str()) != 0) fail(setup.setupFailureExit);
        if (setup.searchPath)
            ::execvpe(argv[0], argv.data(), childEnv);
        else
            ::execve(argv[0], argv.data(), childEnv);
        fail(127);
    }
    ::close(report[1]);
    if (setup.ownGroup) ::setpgid(pid, pid);
    int error = 0;
    ssize_t n;
    while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (failed) *failed = n > 0;
    return pid;
}

} // namespace parvex::test

#endif
