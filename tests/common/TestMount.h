#pragma once

#include "ChildProcess.h"
#include "TempDir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace parvex::test {

// A file system of another kind mounted over a temporary folder. Where it cannot be mounted
// here, Mounted() is false and WhyNot() says why, for the test's skip.
// - CaseFold matches names without regard to case, as a FAT stick or an SMB share does: the
//   test file system (tests/common/casefold_fs.cpp) through FUSE.
// - ExFat (through FUSE) and Vfat (the kernel's) are small removable-medium file systems made
//   in an image file and mounted through a loop device, as a USB stick or SD card is. They
//   need root, a loop device and the tools.
class TestMount {
  public:
    enum class Kind { CaseFold, ExFat, Vfat };

    explicit TestMount(Kind kind) : kind_(kind) {
        if (kind_ == Kind::CaseFold)
            MountCaseFold();
        else
            MountImage();
    }
    ~TestMount() {
        if (kind_ == Kind::CaseFold)
            UnmountCaseFold();
        else
            UnmountImage();
    }
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& WhyNot() const { return whyNot_; }
    std::string path() const { return mountPoint_.path(); }
    std::string operator/(const std::string& name) const { return mountPoint_ / name; }

  private:
    static constexpr long kFuseMagic = 0x65735546;

    void MountCaseFold() {
#ifndef PARVEX_CASEFOLD_FS
        whyNot_ = "the case-insensitive test file system was not built (no libfuse3 found)";
#else
        int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            whyNot_ = std::string("/dev/fuse cannot be opened here: ") + std::strerror(errno);
            return;
        }
        ::close(fd);
        std::vector<std::string> args{PARVEX_CASEFOLD_FS, store_.path(), mountPoint_.path()};
        pid_ = Spawn(args, log_ / "stderr");
        for (int i = 0; i < 500 && !mounted_; ++i) {
            struct statfs fs {};
            mounted_ = ::statfs(mountPoint_.path().c_str(), &fs) == 0 && fs.f_type == kFuseMagic;
            if (!mounted_ && ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            if (!mounted_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!mounted_) whyNot_ = "FUSE mount failed here: " + ReadFile(log_ / "stderr");
#endif
    }

    void UnmountCaseFold() {
        if (mounted_) {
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
            if (::kill(pid_, 0) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        }
    }

    // The helper's process id, or -1 when it cannot be started.
    static pid_t Spawn(const std::vector<std::string>& args, const std::string& errPath) {
        ProgramSetup setup;
        setup.argv = args;
        setup.searchPath = true;
        setup.streams[0] = StreamSetup::NullInput();
        setup.streams[1] = StreamSetup::Open("/dev/null", O_WRONLY);
        setup.streams[2] = StreamSetup::Capture(errPath);
        bool failed = false;
        pid_t pid = StartProgram(setup, &failed);
        if (!failed) return pid;
        WaitForChild(pid);
        return -1;
    }

    static bool Run(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }

    void MountImage() {
        if (::geteuid() != 0) {
            whyNot_ = "mounting a file system image needs root";
            return;
        }
        std::string image = store_ / "image";
        bool exFat = kind_ == Kind::ExFat;
        if (!Run("truncate -s 16M '" + image + "'") ||
            !Run(std::string(exFat ? "mkfs.exfat" : "mkfs.vfat") + " '" + image + "'")) {
            whyNot_ = exFat ? "mkfs.exfat (exfatprogs) is missing" : "mkfs.vfat is missing";
            return;
        }
        loop_ = LoopDevice(image);
        if (loop_.empty()) {
            whyNot_ = "no loop device can be set up here";
            return;
        }
        std::string mount = exFat ? "mount.exfat-fuse " + loop_ : "mount -t vfat " + loop_;
        mounted_ = Run(mount + " '" + mountPoint_.path() + "'");
        if (!mounted_) whyNot_ = "the image cannot be mounted here (" + mount + ")";
    }

    void UnmountImage() {
        if (mounted_) Run("umount -l '" + mountPoint_.path() + "'");
        if (!loop_.empty()) Run("losetup -d " + loop_);
    }

    static std::string LoopDevice(const std::string& image) {
        FILE* out = ::popen(("losetup -f --show '" + image + "' 2>/dev/null").c_str(), "r");
        if (!out) return {};
        char line[256] = {};
        bool got = std::fgets(line, sizeof line, out) != nullptr;
        ::pclose(out);
        std::string device = got ? line : "";
        while (!device.empty() && (device.back() == '\n' || device.back() == ' '))
            device.pop_back();
        return device;
    }

    Kind kind_;
    TempDir store_; // the case-folding file system's backing folder, or the image's
    TempDir mountPoint_;
    TempDir log_;
    pid_t pid_ = -1;
    std::string loop_;
    bool mounted_ = false;
    std::string whyNot_;
};

} // namespace parvex::test
