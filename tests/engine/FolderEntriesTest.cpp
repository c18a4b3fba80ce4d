#include "FolderEntries.h"

#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <system_error>

namespace parvex {
namespace {

// A "no" must only ever come from a listing that lacks the name: every other case leaves
// the decision to a look-up of its own.
TEST(FolderEntries, SaysNoOnlyForNamesItsListingLacks) {
    test::TempDir dir;
    test::WriteFile(dir / "there", "x");
    std::error_code linkError;
    std::filesystem::create_symlink(test::FsPath(dir / "nowhere"), test::FsPath(dir / "dangling"),
                                    linkError);
    FolderEntries entries;
    EXPECT_TRUE(entries.MayExist(dir / "there"));
    EXPECT_FALSE(entries.MayExist(dir / "missing"));
    EXPECT_TRUE(entries.MayExist(dir / "no-such-folder/x"));
    EXPECT_TRUE(entries.MayExist(dir.path() + "/"));
    if (linkError) GTEST_SKIP() << "no symbolic link can be made here: " << linkError.message();
    EXPECT_TRUE(entries.MayExist(dir / "dangling"));
}

} // namespace
} // namespace parvex
