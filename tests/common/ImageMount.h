#pragma once

#include "TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace parvex::test {

// A small removable-medium file system (exFAT through FUSE, or the kernel's vfat) made in an
// image file and mounted over a temporary folder through a loop device, as a USB stick or SD
// card is. Needs root, a loop device and the tools; where any is missing, Mounted() is false
// and WhyNot() says why, for the test's skip.
class ImageMount {
  public:
    enum class Kind { ExFat, Vfat };

    explicit ImageMount(Kind kind) : kind_(kind) { Mount(); }
    ~ImageMount() {
        if (mounted_) Run("umount -l '" + mountPoint_.path() + "'");
        if (!loop_.empty()) Run("losetup -d " + loop_);
    }
    ImageMount(const ImageMount&) = delete;
    ImageMount& operator=(const ImageMount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& WhyNot() const { return whyNot_; }
    std::string path() const { return mountPoint_.path(); }
    std::string operator/(const std::string& name) const { return mountPoint_ / name; }

  private:
    static bool Run(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }

    void Mount() {
        if (::geteuid() != 0) {
            whyNot_ = "mounting a file system image needs root";
            return;
        }
        std::string image = image_ / "image";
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
    TempDir image_;
    TempDir mountPoint_;
    std::string loop_;
    bool mounted_ = false;
    std::string whyNot_;
};

} // namespace parvex::test
