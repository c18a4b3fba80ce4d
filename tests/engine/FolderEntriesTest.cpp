#include "FolderEntries.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace parvex {
namespace {

// A "no" must only ever come from a listing that lacks the name: every other case leaves
// the decision to a look-up of its own.
TEST(FolderEntries, SaysNoOnlyForNamesItsListingLacks) {
    test::TempDir dir;
    test::WriteFile(dir / "there", "x");
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
    FolderEntries entries;
    EXPECT_TRUE(entries.MayExist(dir / "there"));
    EXPECT_TRUE(entries.MayExist(dir / "dangling"));
    EXPECT_FALSE(entries.MayExist(dir / "missing"));
    EXPECT_TRUE(entries.MayExist(dir / "no-such-folder/x"));
    EXPECT_TRUE(entries.MayExist(dir.path() + "/"));
}

} // namespace
} // namespace parvex
