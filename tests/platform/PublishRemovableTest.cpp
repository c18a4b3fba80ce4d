/*
 * Publishes files on mounted exFAT and vfat media, where the fallbacks run against a real file
 * system instead of injected errors. The test takes a free name, then tries a taken one without
 * leave to replace it, then replaces it with leave. The steps share one medium, so the final
 * listing covers all three.
 */
#include "PublishFile.h"

#include "TempDir.h"
#include "TestMount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace parvex {
namespace {

using test::ReadFile;
using test::TestMount;
using test::WriteFile;

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PublishRemovable : public ::testing::TestWithParam<TestMount::Kind> {};

// Neither RENAME_NOREPLACE nor hard links on these: the file is still published, and a taken
// name is still never replaced unasked.
TEST_P(PublishRemovable, PublishesWithoutReplacingATakenName) {
    TestMount medium(GetParam());
    // A machine that can't mount the medium skips the test and gives the reason, rather than
    // failing.
    if (!medium.Mounted()) GTEST_SKIP() << medium.WhyNot();
    PublishText(medium / "joined", "ours", 0666, PublishFile::Replace::Never);
    EXPECT_EQ(ReadFile(medium / "joined"), "ours");

    WriteFile(medium / "taken", "theirs");
    try {
        PublishText(medium / "taken", "ours", 0666, PublishFile::Replace::Never);
        ADD_FAILURE() << "a taken name was replaced";
    } catch (const FileError& e) {
        // Any other errno would mean the attempt failed before the taken name was noticed.
        EXPECT_EQ(e.code, EEXIST);
    }
    EXPECT_EQ(ReadFile(medium / "taken"), "theirs");

    PublishText(medium / "taken", "agreed", 0666, PublishFile::Replace::Any);
    EXPECT_EQ(ReadFile(medium / "taken"), "agreed");
    // Exactly two names: neither the refused attempt nor the successful ones left a temporary.
    EXPECT_EQ(FolderNames(medium.path()), (std::vector<std::string>{"joined", "taken"}));
}

INSTANTIATE_TEST_SUITE_P(Media, PublishRemovable,
                         ::testing::Values(TestMount::Kind::ExFat, TestMount::Kind::Vfat),
                         [](const auto& info) {
                             return info.param == TestMount::Kind::ExFat ? "ExFat" : "Vfat";
                         });

} // namespace
} // namespace parvex
