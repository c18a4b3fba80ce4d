/*
 * Starts the case-folding test file system as a child process and keeps it mounted for as long as
 * one object lives. The constructor spawns it and polls until the mount point answers as FUSE; the
 * destructor unmounts and then reaps the child. Both use pid_ and mounted_, which tell the
 * teardown how far the start came. The temporary folders are members, so they are removed only
 * after the destructor's body has taken the mount down.
 */
#pragma once

#include "TempDir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace parvex::test {

// A folder that matches names without regard to case, as a FAT stick or an SMB share does:
// the test file system (tests/common/casefold_fs.cpp) mounted over a temporary folder. Where
// FUSE cannot be used here, Mounted() is false and WhyNot() says why, for the test's skip.
class CaseFoldMount {
  public:
    CaseFoldMount() { Mount(); }
    ~CaseFoldMount() { Unmount(); }
    CaseFoldMount(const CaseFoldMount&) = delete;
    CaseFoldMount& operator=(const CaseFoldMount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& WhyNot() const { return whyNot_; }
    std::string path() const { return mountPoint_.path(); }
    std::string operator/(const std::string& name) const { return mountPoint_ / name; }

  private:
    static constexpr long kFuseMagic = 0x65735546;

    void Mount() {
#ifndef PARVEX_CASEFOLD_FS
        whyNot_ = "the case-insensitive test file system was not built (no libfuse3 found)";
#else
        // Opening the device first gives a skip reason with the system's own error before any
        // process is started.
        int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            whyNot_ = std::string("/dev/fuse cannot be opened here: ") + std::strerror(errno);
            return;
        }
        ::close(fd);
        std::vector<std::string> args{PARVEX_CASEFOLD_FS, backing_.path(), mountPoint_.path()};
        pid_ = Spawn(args, log_ / "stderr");
        for (int i = 0; i < 500 && !mounted_; ++i) {
            struct statfs fs {};
            // statfs also succeeds on the bare folder before the mount, so the file system type
            // must match too.
            mounted_ = ::statfs(mountPoint_.path().c_str(), &fs) == 0 && fs.f_type == kFuseMagic;
            // A child that has already ended is reaped here; pid_ goes back to -1 so that
            // Unmount() neither waits for it nor signals it.
            if (!mounted_ && ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            if (!mounted_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!mounted_) whyNot_ = "FUSE mount failed here: " + ReadFile(log_ / "stderr");
#endif
    }

    void Unmount() {
        if (mounted_) {
            // -z detaches the mount even while it is busy; umount2 is the fallback when the helper
            // fails or cannot be started.
            pid_t helper = Spawn({"fusermount3", "-u", "-z", mountPoint_.path()}, "/dev/null");
            int status = 0;
            bool done = helper > 0 && ::waitpid(helper, &status, 0) == helper &&
                        WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (!done) ::umount2(mountPoint_.path().c_str(), MNT_DETACH);
        }
        if (pid_ > 0) {
            // The file system ends by itself once unmounted; it is stopped should it not.
            for (int i = 0; i < 200 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Signal 0 only asks whether the process exists: one reaped by the loop is gone, so
            // only one still there after about two seconds is killed.
            if (::kill(pid_, 0) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        }
    }

    // args is taken by value because argv points into its strings, which must stay alive and
    // writable until the spawn returns. The result is -1 when nothing was started.
    static pid_t Spawn(std::vector<std::string> args, const std::string& errPath) {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    TempDir backing_;
    TempDir mountPoint_;
    TempDir log_;
    pid_t pid_ = -1;
    bool mounted_ = false;
    std::string whyNot_;
};

} // namespace parvex::test
