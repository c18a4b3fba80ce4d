#pragma once

#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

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

} // namespace parvex::test
