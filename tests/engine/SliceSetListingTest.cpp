// Finding a set's slices on disk: on folders that ignore case, through links, and when the
// folder cannot be listed.
#include "SliceSet.h"

#include "JoinTestUtil.h"
#include "TestMount.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace parvex {
namespace {

using test::CaughtText;
using test::TempDir;
using test::WriteFile;

class SliceSetListing : public ::testing::Test {
  protected:
    std::string Find(const std::string& path) {
        return CaughtText([&] { FindSliceSet(path, set, host); });
    }
    TempDir dir;
    TempDir elsewhere;
    test::FakeHost host;
    SliceSet set;
};

// A slice that leads elsewhere could copy any file the user may read into the joined one.
TEST_F(SliceSetListing, LinkOutOfTheFolderIsRefused) {
    WriteFile(dir / "part.001", "one");
    WriteFile(elsewhere / "secret", "private");
    std::filesystem::create_symlink(elsewhere / "secret", dir / "part.002");
    EXPECT_EQ(Find(dir / "part.001"),
              "The slice \"" + (dir / "part.002") +
                  "\" is a symbolic link that leads out of the set's folder; it is refused.");
}

// A link within the folder (the same file under a slice's name) is no way out.
TEST_F(SliceSetListing, LinkWithinTheFolderIsFollowed) {
    WriteFile(dir / "part.001", "one");
    WriteFile(dir / "second", "two");
    std::filesystem::create_symlink("second", dir / "part.002");
    ASSERT_EQ(Find(dir / "part.001"), "");
    ASSERT_EQ(set.slices.size(), 2u);
    EXPECT_EQ(set.slices[1].size, 3);
}

class SliceSetOnCaseFold : public SliceSetListing {
  protected:
    void SetUp() override {
        if (!mount.Mounted()) GTEST_SKIP() << mount.WhyNot();
    }
    test::TestMount mount{test::TestMount::Kind::CaseFold};
};

// As a FAT stick takes them: f.001, F.002 and f.003 are one set.
TEST_F(SliceSetOnCaseFold, NamesDifferingInCaseAreOneSet) {
    WriteFile(mount / "f.001", "one");
    WriteFile(mount / "F.002", "two");
    WriteFile(mount / "f.003", "three");
    ASSERT_EQ(Find(mount / "f.001"), "");
    EXPECT_EQ(set.slices.size(), 3u);
}

// A folder that fails to be listed is reported as such, not as a slice missing.
TEST_F(SliceSetOnCaseFold, FolderThatCannotBeListedIsReported) {
    WriteFile(mount / "p.001", "one");
    WriteFile(mount / "p.002", "two");
    WriteFile(mount / ".fails-to-list", "");
    EXPECT_EQ(Find(mount / "p.001"),
              "Unable to read the folder \"" + mount.path() + "/\":\nInput/output error");
}

} // namespace
} // namespace parvex
