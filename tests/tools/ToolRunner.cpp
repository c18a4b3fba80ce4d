#include "ToolRunner.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace parvex::test {

namespace {

// The child starts with the cancel signals at their defaults and none blocked, whatever
// the test runner inherited.
class SpawnAttributes {
  public:
    SpawnAttributes() {
        posix_spawnattr_init(&attr_);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (int s : {SIGINT, SIGTERM, SIGPIPE})
            sigaddset(&defaults, s);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &defaults);
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
    const posix_spawnattr_t* get() const { return &attr_; }

  private:
    posix_spawnattr_t attr_;
};

pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            posix_spawn_file_actions_t* actions) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    SpawnAttributes attributes;
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], actions, attributes.get(), argv.data(), environ);
    if (rc != 0) throw std::runtime_error("posix_spawn failed");
    return pid;
}

void AddCapture(posix_spawn_file_actions_t* actions, int fd, const std::string& path) {
    posix_spawn_file_actions_addopen(actions, fd, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
}

ToolResult WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    ToolResult result;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
    return result;
}

void FillPipe(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::string filler(4096, '#');
    while (::write(fd, filler.data(), filler.size()) > 0 || errno == EINTR) {
    }
    // Smaller pieces fill what a whole page no longer fits into.
    while (::write(fd, filler.data(), 1) > 0 || errno == EINTR) {
    }
    ::fcntl(fd, F_SETFL, flags);
}

// The caught-signal mask of a process, from its status file.
unsigned long long CaughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("SigCgt:")) return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

} // namespace

ToolResult RunTool(const std::vector<std::string>& args) {
    return RunProgram(PARVEX_SLICE_PATH, args);
}

ToolResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    TempDir capture;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    AddCapture(&actions, 1, capture / "out");
    AddCapture(&actions, 2, capture / "err");
    pid_t pid = Spawn(program, args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ToolResult result = WaitFor(pid);
    result.out = ReadFile(capture / "out");
    result.err = ReadFile(capture / "err");
    return result;
}

ToolResult RunToolWithoutStandardStreams(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = Spawn(PARVEX_SLICE_PATH, args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return WaitFor(pid);
}

RunningTool::RunningTool(const std::vector<std::string>& args, bool stalled)
    : RunningTool(PARVEX_SLICE_PATH, args, stalled) {}

RunningTool::RunningTool(const std::string& program, const std::vector<std::string>& args,
                         bool stalled) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // A small pipe stalls the tool early once the test stops reading.
    ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
    if (stalled) FillPipe(fds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    AddCapture(&actions, 2, capture_ / "err");
    try {
        pid_ = Spawn(program, args, &actions);
    } catch (...) {
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        ::close(fds[1]);
        throw;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    outFd_ = fds[0];
}

RunningTool::~RunningTool() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        WaitFor(pid_);
    }
    if (outFd_ >= 0) ::close(outFd_);
}

std::string RunningTool::ReadLine() {
    std::string line;
    char c = 0;
    while (true) {
        ssize_t n = ::read(outFd_, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        line += c;
        if (c == '\n') break;
    }
    return line;
}

void RunningTool::Signal(int signalNumber) {
    ::kill(pid_, signalNumber);
}

bool RunningTool::WaitUntilCatching(int signalNumber) {
    const unsigned long long bit = 1ull << (signalNumber - 1);
    for (int i = 0; i < 5000; ++i) {
        if (CaughtSignals(pid_) & bit) return true;
        ::usleep(1000);
    }
    return false;
}

ToolResult RunningTool::Wait() {
    std::string rest;
    for (std::string line = ReadLine(); !line.empty(); line = ReadLine())
        rest += line;
    ToolResult result = WaitFor(pid_);
    pid_ = -1;
    result.out = rest;
    result.err = ReadFile(capture_ / "err");
    return result;
}

} // namespace parvex::test
