#include "TempDir.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>

namespace parvex::test {
namespace {

constexpr std::size_t kDiskSize = 1u << 20;

// The mounts go into a namespace of this process and its children, so that a test that
// dies never leaves one behind on the machine.
int MountTmpfs(const std::string& folder) {
    static const int unshared = [] {
        if (::unshare(CLONE_NEWNS) != 0) return errno;
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
    }();
    if (unshared != 0) return unshared;
    std::string options = "size=" + std::to_string(kDiskSize);
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0 ? 0 : errno;
}

// A real small disk: a tmpfs of 1 MiB mounted on a folder of the test's own. Mounting
// needs root (in a container, the right to mount); elsewhere the test is skipped.
class SliceToolSpaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (int error = MountTmpfs(disk.path()); error != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(error)
                         << "); the free-space check runs with injected figures only";
        mounted = true;
        WriteFile(dir / "src.bin", source);
    }
    void TearDown() override {
        if (mounted) ::umount2(disk.path().c_str(), MNT_DETACH);
    }
    bool DiskIsEmpty() const { return std::filesystem::is_empty(disk.path()); }

    TempDir dir;
    TempDir disk;
    bool mounted = false;
    const std::string source = PatternBytes(3u << 20, 4);
};

TEST_F(SliceToolSpaceTest, NoLeavesTheFullDiskUntouched) {
    ToolResult r = RunTool({"--range", "0", "3145727", dir / "src.bin", disk / "one.bin"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Warning: Slicing needs 3,145,728 bytes of free space in " + disk.path() +
                         "/, but only 1,048,576 bytes are free there. Go on anyway? No (--yes "
                         "answers Yes)\nError: Slicing canceled by user.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(DiskIsEmpty());
}

TEST_F(SliceToolSpaceTest, ASliceThatJustFitsIsWrittenWithoutAQuestion) {
    ToolResult r = RunTool({"--range", "0", "1048575", dir / "src.bin", disk / "one.bin"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(disk / "one.bin"), source.substr(0, 1u << 20));
}

TEST_F(SliceToolSpaceTest, YesGoesOnUntilTheDiskIsFull) {
    ToolResult r = RunTool({"--yes", "--range", "0", "3145727", dir / "src.bin", disk / "one.bin"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.starts_with("Warning: Slicing needs 3,145,728 bytes")) << r.err;
    EXPECT_NE(r.err.find("Go on anyway? Yes\nError: "), std::string::npos) << r.err;
}

} // namespace
} // namespace parvex::test
