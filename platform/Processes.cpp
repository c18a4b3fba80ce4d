#include "Processes.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace parvex {

namespace {

// Reaps the started program whenever it ends, so that it never lingers as a zombie and the
// caller never waits for it. Signal dispositions stay untouched: the window's own child
// processes keep working.
void ReapInBackground(pid_t pid) {
    try {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the child stays a zombie until we exit; making the window wait
        // for the user's program would be worse.
    }
}

} // namespace

int StartDetached(const std::string& program, const std::string& argument) {
    std::string arg0 = program, arg1 = argument;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    posix_spawnattr_t attr;
    if (int rc = ::posix_spawnattr_init(&attr)) return rc;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    // Its own session: a Ctrl+C in our terminal must not close the user's program.
    flags |= POSIX_SPAWN_SETSID;
#endif
    ::posix_spawnattr_setflags(&attr, flags);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &defaults);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
    ::posix_spawnattr_destroy(&attr);
    if (rc == 0) ReapInBackground(pid);
    return rc;
}

int OpenWithUserProgram(const std::string& target) {
    return StartDetached("xdg-open", target);
}

} // namespace parvex
