/*
 * Checks which paths SourceRefusal accepts and the exact message it returns for the others. Each
 * case gets its own folder with the same few entries, names one of them or something absent, and
 * compares the whole returned text. Flags set while the folder is made tell the test body which
 * entries could not be made, so such cases are skipped, not failed.
 */
#include "SourceRefusal.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace parvex {
namespace {

struct RefusalCase {
    const char* label;
    std::string name;    // inside a folder holding file.bin, folder/, pipe, link-to-file, link-gone
    std::string refusal; // PATH stands for the full path; "" when the path is taken
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.label;
}

class SourceRefusalTest : public ::testing::TestWithParam<RefusalCase> {
  protected:
    test::TempDir dir;
    void SetUp() override {
        test::WriteFile(dir / "file.bin", "abc");
        std::filesystem::create_directory(dir / "folder");
#ifdef _WIN32
        // Windows has no FIFOs, and Wine makes no symbolic links.
        std::error_code error;
        std::filesystem::create_symlink(dir / "file.bin", dir / "link-to-file", error);
        // The target "gone" is never created, so this link dangles. It is tried only after the
        // first link worked, so error ends up empty only when both links exist.
        if (!error) std::filesystem::create_symlink(dir / "gone", dir / "link-gone", error);
        links = !error;
#else
        ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
        std::filesystem::create_symlink(dir / "file.bin", dir / "link-to-file");
        std::filesystem::create_symlink(dir / "gone", dir / "link-gone");
        pipe = links = true;
#endif
    }
    bool pipe = false;
    bool links = false;
};

TEST_P(SourceRefusalTest, TakesARegularFileOnly) {
    const std::string& name = GetParam().name;
    if (name == "pipe" && !pipe) GTEST_SKIP() << "no FIFO can be made here";
    if (name.starts_with("link-") && !links) GTEST_SKIP() << "no symbolic link can be made here";
    const std::string path = dir / name;
    std::string want = GetParam().refusal;
    // Only the first PATH is replaced, all 4 characters of it. An accepted path has an empty
    // refusal, so nothing is found and "" is compared as it stands.
    if (auto at = want.find("PATH"); at != std::string::npos) want.replace(at, 4, path);
    EXPECT_EQ(SourceRefusal(path), want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SourceRefusalTest,
    ::testing::Values(
        RefusalCase{"RegularFile", "file.bin", ""}, RefusalCase{"LinkToAFile", "link-to-file", ""},
        RefusalCase{"Folder", "folder", "Only a file can be sliced, not a folder:\nPATH"},
        RefusalCase{"FolderWithSlash", "folder/", "Only a file can be sliced, not a folder:\nPATH"},
        RefusalCase{"Pipe", "pipe", "Only a regular file can be sliced:\nPATH"},
        RefusalCase{"Missing", "missing.bin", "The file was not found:\nPATH"},
        RefusalCase{"BrokenLink", "link-gone", "The file was not found:\nPATH"},
        RefusalCase{"FileAsFolder", "file.bin/x", "The file was not found:\nPATH"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SourceRefusal, EmptyPathIsNoFile) {
    // With no path to show, the message still ends in its line break.
    EXPECT_EQ(SourceRefusal(""), "The file was not found:\n");
}

} // namespace
} // namespace parvex
