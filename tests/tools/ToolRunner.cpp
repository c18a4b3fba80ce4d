/*
 * Starts a program as a child process with its standard streams redirected, waits for it and
 * returns its exit code, its signal and what it wrote. The one-shot runners share one path:
 * ToolSetup fills a ProgramSetup, the runner changes streams or limits, the child is started and
 * waited for, and only then are the capture files read. RunningTool instead leaves the child
 * running, with one stream on a pipe or terminal that the test reads and the other in a file. Its
 * Wait must drain the watched stream before it waits, since a child blocked on a full pipe never
 * exits.
 */
#include "ToolRunner.h"

#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace parvex::test {

namespace {

std::vector<std::string> ToolArgv(const std::string& program,
                                  const std::vector<std::string>& args) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// Sets the arguments and the null input alone; standard output and error are left for the caller
// to redirect before the start.
ProgramSetup ToolSetup(const std::string& program, const std::vector<std::string>& args) {
    ProgramSetup setup;
    setup.argv = ToolArgv(program, args);
    setup.streams[0] = StreamSetup::NullInput();
    return setup;
}

// The tool must start: a program that cannot be run is the test's error, not the tool's.
pid_t Spawn(const ProgramSetup& setup) {
    bool failed = false;
    pid_t pid = StartProgram(setup, &failed);
    if (failed) {
        // The pid is waited for on a failed start too, so that no zombie is left behind when the
        // exception goes up.
        WaitForChild(pid);
        throw std::runtime_error("cannot start " + setup.argv[0]);
    }
    return pid;
}

ToolResult WaitFor(pid_t pid) {
    ChildExit exit = WaitForChild(pid);
    ToolResult result;
    result.exitCode = exit.exitCode;
    result.termSignal = exit.termSignal;
    return result;
}

// Writes until the pipe takes no more, so that the next writer blocks until someone reads. The
// descriptor must not block meanwhile, or the last write here would hang. The mode belongs to the
// open pipe end and not to this descriptor, so a child's duplicate shares it: without restoring
// the flags the tool would get EAGAIN instead of waiting.
void FillPipe(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::string filler(4096, '#');
    // errno counts only when the write has failed: EINTR tries again, EAGAIN from the full pipe
    // ends the loop.
    while (::write(fd, filler.data(), filler.size()) > 0 || errno == EINTR) {
    }
    // Smaller pieces fill what a whole page no longer fits into.
    while (::write(fd, filler.data(), 1) > 0 || errno == EINTR) {
    }
    ::fcntl(fd, F_SETFL, flags);
}

// The caught-signal mask of a process, from its status file.
unsigned long long CaughtSignals(pid_t pid) {
    // The mask is hexadecimal, with bit n - 1 standing for signal n. A process that is gone, or a
    // file without the line, gives 0, which reads as no signal caught.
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
    ProgramSetup setup = ToolSetup(program, args);
    setup.streams[1] = StreamSetup::Capture(capture / "out");
    setup.streams[2] = StreamSetup::Capture(capture / "err");
    // Files, unlike pipes, cannot fill up and block the tool, so it is enough to read them after
    // the child has ended.
    ToolResult result = WaitFor(Spawn(setup));
    result.out = ReadFile(capture / "out");
    result.err = ReadFile(capture / "err");
    return result;
}

ToolResult RunToolWithFileSizeLimit(const std::vector<std::string>& args, long limitBytes,
                                    const std::string& program) {
    TempDir capture;
    ProgramSetup setup = ToolSetup(program, args);
    setup.streams[1] = StreamSetup::Capture(capture / "out");
    setup.streams[2] = StreamSetup::Capture(capture / "err");
    setup.fileSizeLimit = limitBytes;
    // Goes round Spawn, so its exception for a failed start is not raised here.
    ToolResult result = WaitFor(StartProgram(setup));
    result.out = ReadFile(capture / "out");
    result.err = ReadFile(capture / "err");
    return result;
}

ToolResult RunToolWithoutStandardStreams(const std::vector<std::string>& args) {
    ProgramSetup setup = ToolSetup(PARVEX_SLICE_PATH, args);
    // This replaces the null input from ToolSetup as well.
    for (StreamSetup& stream : setup.streams)
        stream = StreamSetup::Closed();
    return WaitFor(Spawn(setup));
}

ToolResult RunToolWithOutput(const std::vector<std::string>& args, const std::string& outPath) {
    TempDir capture;
    ProgramSetup setup = ToolSetup(PARVEX_SLICE_PATH, args);
    // There is no O_CREAT among the flags: outPath is expected to exist already.
    setup.streams[1] = StreamSetup::Open(outPath, O_WRONLY);
    setup.streams[2] = StreamSetup::Capture(capture / "err");
    ToolResult result = WaitFor(Spawn(setup));
    result.err = ReadFile(capture / "err");
    return result;
}

ToolResult RunToolAs(const std::vector<std::string>& args, uid_t uid) {
    TempDir capture(TempDir::Base::ReachableByAll);
    ::chmod(capture.path().c_str(), 0777);
    ProgramSetup setup = ToolSetup(PARVEX_SLICE_PATH, args);
    // The build folder may be closed to that user; a copy of the tool beside the captured
    // output is not.
    setup.argv[0] = capture / "parvex-slice";
    std::filesystem::copy_file(PARVEX_SLICE_PATH, setup.argv[0]);
    // With mode 0666 the capture files can be written under another uid too.
    setup.streams[1] = StreamSetup::Capture(capture / "out", 0666);
    setup.streams[2] = StreamSetup::Capture(capture / "err", 0666);
    setup.user = uid;
    setup.cwd = capture.path();
    setup.setupFailureExit = 127;
    ToolResult result = WaitFor(StartProgram(setup));
    result.out = ReadFile(capture / "out");
    result.err = ReadFile(capture / "err");
    return result;
}

ToolResult RunToolOnTerminal(const std::vector<std::string>& args) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    ProgramSetup setup = ToolSetup(PARVEX_SLICE_PATH, args);
    // This terminal stays in its default mode, so the tool's line feeds arrive in out as CR LF.
    setup.streams[1] = StreamSetup::Open(::ptsname(master), O_RDWR | O_NOCTTY);
    // Sharing one terminal keeps output and error in the order in which the tool wrote them.
    setup.streams[2] = StreamSetup::Dup(1);
    pid_t pid = Spawn(setup);
    // The terminal's end reads EIO once the tool has closed its side.
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(master);
    // The wait comes after the reading: a tool with more output than the terminal buffers would
    // otherwise block, and both sides would wait for ever.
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
    // With O_CLOEXEC the child keeps only the duplicate made for its stream, not stray copies of
    // both ends.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    readEnd = fds[0];
    writeEnd = fds[1];
    // A small pipe stalls the tool early once the test stops reading.
    ::fcntl(writeEnd, F_SETPIPE_SZ, 4096);
    // Filling comes after the resize, so that the filler matches the small pipe.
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
    ProgramSetup setup = ToolSetup(program, args);
    setup.streams[watchedStream] = StreamSetup::Dup(writeEnd);
    // 3 - watchedStream is the other of the two streams: 1 gives 2, and 2 gives 1.
    setup.streams[3 - watchedStream] = StreamSetup::Capture(capture_ / "captured");
    setup.ignoredSignals = ignored;
    try {
        pid_ = Spawn(setup);
    } catch (...) {
        ::close(readEnd);
        ::close(writeEnd);
        // A constructor that throws gets no destructor call, so both ends are closed here.
        throw;
    }
    ::close(writeEnd);
    // The test's own writing end is closed by now; held open, it would keep ReadLine from ever
    // seeing the end.
    watchedFd_ = readEnd;
}

RunningTool::~RunningTool() {
    // The check matters: Wait leaves -1 here, and kill(-1, SIGKILL) would hit every process the
    // user may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        WaitFor(pid_);
    }
    if (watchedFd_ >= 0) ::close(watchedFd_);
}

// Reads byte by byte so that nothing past the line feed is taken and no buffer has to live between
// calls. A blank line comes back as "\n", so an empty string means the end alone; a last line
// without a line feed is returned as it is.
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

// Call it only before Wait, while pid_ still names the child.
void RunningTool::Signal(int signalNumber) {
    ::kill(pid_, signalNumber);
}

bool RunningTool::WaitUntilCatching(int signalNumber) {
    const unsigned long long bit = 1ull << (signalNumber - 1);
    // 5000 rounds with a sleep of 1 ms each make at least 5 seconds.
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
    // Marks the child as waited for, so that the destructor does not kill a pid that may belong to
    // another process by now.
    pid_ = -1;
    const std::string captured = ReadFile(capture_ / "captured");
    // For StalledErrors the rest read here is standard error, including any '#' filler the test
    // has not read yet.
    result.out = watched_ == Watched::StalledErrors ? captured : rest;
    result.err = watched_ == Watched::StalledErrors ? rest : captured;
    return result;
}

} // namespace parvex::test
