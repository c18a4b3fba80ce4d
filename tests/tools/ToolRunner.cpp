/*
 * Starts the slicing tool or another program as a child process under chosen conditions and
 * returns its exit status and output as a ToolResult. The one-shot functions set up the streams,
 * start the child, wait for it and only then read the capture files, which are not complete before
 * the child has ended. They use posix_spawn where its actions are enough, and fork where the child
 * must change its limits or its user first. RunningTool splits the same path in two, so that a
 * test can read lines or send signals between the start and Wait.
 */
#include "ToolRunner.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Passed on at each posix_spawn, so the child sees the environment of the test run.
extern char** environ;

namespace parvex::test {

namespace {

// The child starts with the cancel signals at their defaults and none blocked, whatever
// the test runner inherited.
class SpawnAttributes {
  public:
    explicit SpawnAttributes(const std::vector<int>& ignored = {}) {
        posix_spawnattr_init(&attr_);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        // A signal in ignored is kept out of this set, because the spawn would otherwise reset it
        // to its default and undo what Spawn has arranged.
        for (int s : {SIGINT, SIGTERM, SIGPIPE})
            if (std::find(ignored.begin(), ignored.end(), s) == ignored.end())
                sigaddset(&defaults, s);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &defaults);
        // Without these flags the mask and the default set would be stored in the attributes but
        // not applied.
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
    const posix_spawnattr_t* get() const { return &attr_; }

  private:
    posix_spawnattr_t attr_;
};

// The program's path goes first, both as the customary argv[0] and because the callers start
// argv[0] as the file to run.
std::vector<std::string> ToolArgv(const std::string& program,
                                  const std::vector<std::string>& args) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// The result only points into strings, which must outlive it and not be changed meanwhile. The
// closing null pointer is the end mark that exec and posix_spawn require.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> argv;
    for (std::string& a : strings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// The signals in ignored are set to be ignored in the test for the moment of the spawn, and
// the child keeps them so.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            posix_spawn_file_actions_t* actions, const std::vector<int>& ignored = {}) {
    std::vector<std::string> all = ToolArgv(program, args);
    std::vector<char*> argv = Pointers(all);
    SpawnAttributes attributes(ignored);
    // Signal dispositions belong to the whole test process, so the former ones are kept here and
    // put back right after the spawn, before its result is looked at. A failed spawn thus leaves
    // the test's own signal handling unchanged.
    std::vector<struct sigaction> saved(ignored.size());
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (std::size_t i = 0; i < ignored.size(); ++i)
        sigaction(ignored[i], &ignore, &saved[i]);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, and it takes the program as a path without
    // searching PATH.
    int rc = posix_spawn(&pid, argv[0], actions, attributes.get(), argv.data(), environ);
    for (std::size_t i = 0; i < ignored.size(); ++i)
        sigaction(ignored[i], &saved[i], nullptr);
    if (rc != 0) throw std::runtime_error("posix_spawn failed");
    return pid;
}

// The open happens in the child and lands on descriptor fd. The action keeps its own copy of the
// path, so callers may pass a temporary string.
void AddCapture(posix_spawn_file_actions_t* actions, int fd, const std::string& path) {
    posix_spawn_file_actions_addopen(actions, fd, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
}

// Collects the child, so it may be called just once for each pid. An exit and a death by signal
// fill different fields, and the other field keeps the default from ToolResult.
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
    // Without O_NONBLOCK the write that finds the pipe full would hang the test. The old flags
    // must come back at the end, because they belong to the open pipe end that the child will
    // share: its writes would otherwise fail at once instead of waiting.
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
    // The mask is hexadecimal, with signal n at bit n - 1. The result is 0 when the file cannot be
    // read, as after the process is gone.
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
    // Whatever the child reads from standard input ends at once, so a question cannot wait for a
    // person at the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Files take any amount of output, so the child can finish without anyone reading along; a
    // pipe could fill up and block it while the test waits.
    AddCapture(&actions, 1, capture / "out");
    AddCapture(&actions, 2, capture / "err");
    pid_t pid = Spawn(program, args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ToolResult result = WaitFor(pid);
    result.out = ReadFile(capture / "out");
    result.err = ReadFile(capture / "err");
    return result;
}

// The size limit has to be set inside the child, between fork and exec, so that the test process
// keeps its own. It also applies to the captured output, since the child writes those files
// itself.
ToolResult RunToolWithFileSizeLimit(const std::vector<std::string>& args, long limitBytes,
                                    const std::string& program) {
    TempDir capture;
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // These strings are built before the fork because the child must not allocate memory.
    const std::string out = capture / "out", err = capture / "err";
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        int in = ::open("/dev/null", O_RDONLY);
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Code 126 stands for streams that could not be opened, 127 for a program that could not
        // be started. _exit leaves out the exit handlers and buffered output that the child has
        // copied from the test.
        if (in < 0 || o < 0 || e < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ToolResult result = WaitFor(pid);
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
}

// Nothing is captured, so the test can look only at the exit status and the files that the tool
// leaves behind.
ToolResult RunToolWithoutStandardStreams(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = Spawn(PARVEX_SLICE_PATH, args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return WaitFor(pid);
}

ToolResult RunToolWithOutput(const std::vector<std::string>& args, const std::string& outPath) {
    TempDir capture;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // There is no O_CREAT, so outPath must exist already, as a device does. What goes there is not
    // read back, and out stays as ToolResult sets it.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY, 0);
    AddCapture(&actions, 2, capture / "err");
    pid_t pid = Spawn(PARVEX_SLICE_PATH, args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ToolResult result = WaitFor(pid);
    result.err = ReadFile(capture / "err");
    return result;
}

// The user is changed only when the test runs as root; otherwise uid has no effect and the tool
// runs as the current user.
ToolResult RunToolAs(const std::vector<std::string>& args, uid_t uid) {
    TempDir capture(TempDir::Base::ReachableByAll);
    ::chmod(capture.path().c_str(), 0777);
    // The build folder may be closed to that user; a copy of the tool beside the captured
    // output is not.
    std::vector<std::string> all = ToolArgv(PARVEX_SLICE_PATH, args);
    all[0] = capture / "parvex-slice";
    // The copy takes over the file's permissions and so stays executable.
    std::filesystem::copy_file(PARVEX_SLICE_PATH, all[0]);
    std::vector<char*> argv = Pointers(all);
    const std::string out = capture / "out", err = capture / "err";
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        // The output files are opened before the user changes. Access is checked at opening, so
        // the tool can go on writing to them afterwards.
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0)
            ::_exit(127);
        // Groups must go first, because after setuid the process no longer has the right to change
        // them. The same number serves as user and as group.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(127);
        // The working folder of the test run may be closed to that user.
        if (::chdir(capture.path().c_str()) != 0) ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ToolResult result = WaitFor(pid);
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
}

// Both streams go to one terminal and arrive together in out, while err is not filled. The
// terminal keeps its default modes, unlike the one RunningTool opens.
ToolResult RunToolOnTerminal(const std::vector<std::string>& args) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    // ptsname returns a buffer that a later call may overwrite, hence the copy.
    const std::string slave = ::ptsname(master);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, slave.c_str(), O_RDWR | O_NOCTTY, 0);
    // The actions run in the order they were added, so descriptor 1 has to be open before it is
    // duplicated to 2.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = Spawn(PARVEX_SLICE_PATH, args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    // The terminal's end reads EIO once the tool has closed its side.
    std::string received;
    char buffer[4096];
    // Reading comes before waiting: a terminal holds a limited amount, and a tool blocked on a
    // full one would never exit.
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(master);
    ToolResult result = WaitFor(pid);
    result.out = received;
    return result;
}

namespace {

// A terminal in raw mode: the line discipline turns no line feed into CR LF.
void OpenRawTerminal(int& master, int& slave) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) throw std::runtime_error("cannot open the terminal");
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
}

void OpenPipe(int& readEnd, int& writeEnd, bool stalled) {
    int fds[2];
    // O_CLOEXEC keeps both ends out of the child. The copy that adddup2 makes for the watched
    // stream does not inherit that flag and stays open.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    readEnd = fds[0];
    writeEnd = fds[1];
    // A small pipe stalls the tool early once the test stops reading.
    ::fcntl(writeEnd, F_SETPIPE_SZ, 4096);
    // Filling comes last because a pipe cannot be shrunk below what it holds. The filler is read
    // back later, so the err of a stalled run begins with those '#' characters, joined to the
    // tool's first line.
    if (stalled) FillPipe(writeEnd);
}

} // namespace

RunningTool::RunningTool(const std::vector<std::string>& args, Watched watched,
                         const std::vector<int>& ignored)
    : RunningTool(PARVEX_SLICE_PATH, args, watched, ignored) {}

RunningTool::RunningTool(const std::string& program, const std::vector<std::string>& args,
                         Watched watched, const std::vector<int>& ignored)
    : watched_(watched) {
    int readEnd = -1, writeEnd = -1;
    if (watched == Watched::ReportTerminal)
        OpenRawTerminal(readEnd, writeEnd);
    else
        OpenPipe(readEnd, writeEnd, watched == Watched::StalledErrors);
    const int watchedStream = watched == Watched::StalledErrors ? 2 : 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, watchedStream);
    // The stream that is not watched goes to a file: 3 - 1 gives 2, and 3 - 2 gives 1.
    AddCapture(&actions, 3 - watchedStream, capture_ / "captured");
    // The destructor does not run for an object whose constructor throws, so both descriptors have
    // to be closed here.
    try {
        pid_ = Spawn(program, args, &actions, ignored);
    } catch (...) {
        posix_spawn_file_actions_destroy(&actions);
        ::close(readEnd);
        ::close(writeEnd);
        throw;
    }
    // The test must also give up its own copy of the write end, or ReadLine would wait forever
    // after the tool has ended.
    posix_spawn_file_actions_destroy(&actions);
    ::close(writeEnd);
    watchedFd_ = readEnd;
}

RunningTool::~RunningTool() {
    // Reached with a live pid when a test leaves before Wait. The kill must come first, since a
    // tool stalled on a full pipe would not end by itself.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        WaitFor(pid_);
    }
    if (watchedFd_ >= 0) ::close(watchedFd_);
}

// Returns the line with its line feed, so an empty line is still "\n" and an empty string means
// the end. Reading single bytes takes nothing beyond the line, which leaves the rest in place to
// hold the tool back.
std::string RunningTool::ReadLine() {
    std::string line;
    char c = 0;
    while (true) {
        // A terminal whose other side has closed reads as an error, not as the end.
        ssize_t n = ::read(watchedFd_, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        line += c;
        if (c == '\n') break;
    }
    return line;
}

// To be called only before Wait, which sets pid_ to -1: kill takes -1 to mean every process the
// caller may signal.
void RunningTool::Signal(int signalNumber) {
    ::kill(pid_, signalNumber);
}

// A signal sent before the tool has installed its handler would take the default action, so tests
// wait here first. SIGTERM is 15 and is looked for at bit 14. After 5000 tries with a pause of 1
// ms each the answer is false, as it is for a tool that has already ended.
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
    // Emptying the stream releases a stalled tool, so it must come before WaitFor. Lines that the
    // test took earlier with ReadLine are not part of the result.
    for (std::string line = ReadLine(); !line.empty(); line = ReadLine())
        rest += line;
    ToolResult result = WaitFor(pid_);
    // Tells the destructor that the child has been collected, so it neither kills nor waits again.
    pid_ = -1;
    const std::string captured = ReadFile(capture_ / "captured");
    result.out = watched_ == Watched::StalledErrors ? captured : rest;
    result.err = watched_ == Watched::StalledErrors ? rest : captured;
    return result;
}

} // namespace parvex::test
