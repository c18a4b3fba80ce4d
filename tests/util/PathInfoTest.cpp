/*
 * Checks how a path is split into its parts and described together with what the disk holds at
 * that place. The main table is parsed against a temporary folder that is filled anew for each
 * case; its texts use "/" and a placeholder, which are turned into the system's form before
 * anything is compared. Two further tests follow one object through changes on disk and repeated
 * parsing. The last table tests the splitting alone, with the path style passed in, so it needs no
 * files and covers Windows and Posix rules on either system.
 */
#include "PathInfo.h"

#include "PathStyle.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace parvex {
namespace {

using test::TempDir;

constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kFile = PathInfo::kAttrNormal;
constexpr std::uint32_t kDir = PathInfo::kAttrDirectory;
// Comes to 5368709127, too large for 32 bits, so both halves of the size are needed: high 1, low
// 1073741831. The braces make the shift a 64-bit one.
constexpr std::int64_t kHugeSize = (std::int64_t{5} << 30) + 7;

// "{T}" in any text stands for the test's temporary folder.
struct PathCase {
    std::string label;
    std::optional<std::string> input; // none: the record is built without a path
    const char* newExtension;         // ChangeExtension after the parse, unless null
    // This and the fields below describe the record after the extension was changed, where the
    // case asks for that.
    std::string fullPath;
    // Holds the drive too where there is one; the test takes it off before comparing the folder
    // part.
    std::string folder;
    std::string name;
    std::string extension;
    bool exists;
    bool isFolder;
    std::int64_t size;
    std::uint32_t attributes;
    // The name in the find data, empty when nothing exists at the path.
    std::string fileName;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.label;
}

std::string Xs(std::size_t count) {
    return std::string(count, 'x');
}

// Existing folders gain a closing separator and have no name or extension, except that a path
// ending in "." stays as written, with "." as its name. The dot of "a.b" belongs to the folder and
// must not be taken for the start of an extension.
std::vector<PathCase> PathCases() {
    const std::string e = "\xC3\xA9"; // a two-byte UTF-8 character
    // Paths are cut to 518 bytes: "/" and 599 letters keep 517 of them. In CutNeverSplitsUtf8 the
    // two-byte character would fill bytes 518 and 519, so it is dropped whole and 517 bytes
    // remain. LongPathSplitsWhole has 265 bytes and stays uncut.
    return {
        {"ExistingFile", "{T}/Data/big.iso", nullptr, "{T}/Data/big.iso", "{T}/Data", "big", ".iso",
         true, false, 1500, kFile, "big.iso"},
        {"FileOver4GiB", "{T}/huge.bin", nullptr, "{T}/huge.bin", "{T}", "huge", ".bin", true,
         false, kHugeSize, kFile, "huge.bin"},
        {"FolderWithoutSlash", "{T}/Data", nullptr, "{T}/Data/", "{T}/Data", "", "", true, true, 0,
         kDir, "Data"},
        {"FolderWithSlash", "{T}/Data/", nullptr, "{T}/Data/", "{T}/Data", "", "", true, true, 0,
         kDir, "Data"},
        {"LinkToFolder", "{T}/link", nullptr, "{T}/link/", "{T}/link", "", "", true, true, 0, kDir,
         "link"},
        {"RootFolder", "/", nullptr, "/", "", "", "", true, true, 0, kDir, "/"},
        {"FolderEndingInDot", "{T}/Data/.", nullptr, "{T}/Data/.", "{T}/Data", ".", "", true, true,
         0, kDir, "."},
        {"MissingFile", "{T}/Data/new.txt", nullptr, "{T}/Data/new.txt", "{T}/Data", "new", ".txt",
         false, false, 0, kNone, ""},
        {"WildcardIsPlain", "{T}/Data/*.iso", nullptr, "{T}/Data/*.iso", "{T}/Data", "*", ".iso",
         false, false, 0, kNone, ""},
        {"EmptyText", "", nullptr, "", "", "", "", false, false, 0, kNone, ""},
        {"NoPath", std::nullopt, nullptr, "", "", "", "", false, false, 0, kNone, ""},
        {"BatWithoutExtension", "{T}/slices", ".bat", "{T}/slices.bat", "{T}", "slices", ".bat",
         false, false, 0, kNone, ""},
        {"BatReplacesExtension", "{T}/Data/big.iso", ".bat", "{T}/Data/big.bat", "{T}/Data", "big",
         ".bat", false, false, 0, kNone, ""},
        {"BatInDottedFolder", "{T}/a.b/slices.x", ".bat", "{T}/a.b/slices.bat", "{T}/a.b", "slices",
         ".bat", false, false, 0, kNone, ""},
        {"BatInDottedFolderNoExt", "{T}/a.b/slices", ".bat", "{T}/a.b/slices.bat", "{T}/a.b",
         "slices", ".bat", false, false, 0, kNone, ""},
        {"BatInRootKeepsSlash", "/slices", ".bat", "/slices.bat", "", "slices", ".bat", false,
         false, 0, kNone, ""},
        {"BatRelativeWithoutDot", "slices", "bat", "slices.bat", "", "slices", ".bat", false, false,
         0, kNone, ""},
        {"Cut600To518", "/" + Xs(599), nullptr, "/" + Xs(517), "", Xs(517), "", false, false, 0,
         kNone, ""},
        {"CutNeverSplitsUtf8", "/" + Xs(516) + e + "tail", nullptr, "/" + Xs(516), "", Xs(516), "",
         false, false, 0, kNone, ""},
        {"LongPathSplitsWhole", "/" + Xs(258) + e + ".txt", nullptr, "/" + Xs(258) + e + ".txt", "",
         Xs(258) + e, ".txt", false, false, 0, kNone, ""},
    };
}

// The table writes '/'; the system's own separator stands in its place.
std::string Native(std::string text) {
    // Changes nothing where the system's separator is "/" already.
    std::replace(text.begin(), text.end(), '/', PreferredSeparator());
    return text;
}

std::string Expand(std::string text, const std::string& root) {
    // Done before the root goes in, so only the table's own text is converted and the root stays
    // as it is.
    text = Native(std::move(text));
    // The search resumes at the start of the inserted root, so the root must not contain the
    // placeholder itself.
    for (auto at = text.find("{T}"); at != std::string::npos; at = text.find("{T}", at))
        text.replace(at, 3, root);
    return text;
}

class PathInfoTest : public ::testing::TestWithParam<PathCase> {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "Data");
        std::filesystem::create_directories(dir / "a.b");
        // The 1500 bytes match the size that the ExistingFile case expects.
        test::WriteFile(dir / "Data/big.iso", test::PatternBytes(1500));
        // Its one byte written past a hole, so that the test costs no disk space: a resize
        // that grows a file writes the zeros out on Windows.
        {
            std::ofstream huge(test::FsPath(dir / "huge.bin"), std::ios::binary);
            // One byte at the last position gives the file its full length.
            huge.seekp(kHugeSize - 1);
            huge.put('x');
        }
        // The stream's block has ended by now, so the byte is flushed and the file closed. A
        // failure here keeps the test body from running.
        ASSERT_EQ(std::filesystem::file_size(test::FsPath(dir / "huge.bin")),
                  static_cast<std::uintmax_t>(kHugeSize));
        // Wine cannot make symbolic links; only the case of the link needs one.
        std::error_code linkError;
        // Reports a failure through the error code instead of throwing, so the other cases still
        // run without the link.
        std::filesystem::create_directory_symlink(dir / "Data", dir / "link", linkError);
        linked = !linkError;
    }
    std::string X(const std::string& text) const { return Expand(text, dir.path()); }

    TempDir dir;
    bool linked = false;
};

TEST_P(PathInfoTest, DescribesThePath) {
    const PathCase& c = GetParam();
    if (c.label == "LinkToFolder" && !linked) GTEST_SKIP() << "no symbolic link can be made here";
    // Lets the case choose between the constructor with a path and the one without, and still use
    // one object afterwards.
    std::optional<PathInfo> made;
    if (c.input)
        made.emplace(X(*c.input));
    else
        made.emplace();
    PathInfo& info = *made;
    if (c.newExtension) info.ChangeExtension(c.newExtension);

    // The test's folder has a drive on Windows: the folder part is what follows it.
    const std::string driveFolder = X(c.folder);
    // Empty where paths have no drive, which leaves the folder whole. On Windows "C:\tmp\Data"
    // gives "C:" here and "\tmp\Data" as the folder.
    const std::string drive = ExtractFileDrive(driveFolder);
    EXPECT_EQ(info.fullPath, X(c.fullPath));
    // The length counts bytes, not characters, so a two-byte UTF-8 character adds 2.
    EXPECT_EQ(info.length, static_cast<std::int32_t>(info.fullPath.size()));
    EXPECT_EQ(info.drive, drive);
    EXPECT_EQ(info.folder, driveFolder.substr(drive.size()));
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(info.extension, c.extension);
    EXPECT_EQ(info.nameExt, c.name + c.extension);
    EXPECT_EQ(info.driveFolder, driveFolder);
    EXPECT_EQ(info.exists, c.exists);
    EXPECT_EQ(info.isFolder, c.isFolder);
    EXPECT_EQ(info.findData.fileAttributes, c.attributes);
    EXPECT_EQ(info.findData.fileName, Native(c.fileName));
    // The high half is widened before the shift, as moving a 32-bit value by 32 places is
    // undefined. For huge.bin, 1 in the high half and 1073741831 in the low one give 5368709127
    // again.
    auto found = (std::uint64_t{info.findData.fileSizeHigh} << 32) | info.findData.fileSizeLow;
    EXPECT_EQ(found, static_cast<std::uint64_t>(c.size));

    // Asking again must give the same size and leave the path alone; a folder, for one, must not
    // gain a second separator.
    EXPECT_EQ(info.RefreshSize(), c.size);
    EXPECT_EQ(info.fullPath, X(c.fullPath)) << "a second parse must not change the path";
}

INSTANTIATE_TEST_SUITE_P(Cases, PathInfoTest, ::testing::ValuesIn(PathCases()),
                         [](const auto& info) { return info.param.label; });

TEST(PathInfoSize, FollowsTheFileBetweenRefreshes) {
    TempDir dir;
    std::string path = dir / "grows.bin";
    test::WriteFile(path, "abc");
    // Built while the file holds three bytes, so the 4096 below can only come from another look at
    // the disk.
    PathInfo info(path);
    test::WriteFile(path, test::PatternBytes(4096));
    EXPECT_EQ(info.RefreshSize(), 4096);
    std::filesystem::remove(path);
    // A file that is gone is no error: its size is 0 and the record says that it does not exist.
    EXPECT_EQ(info.RefreshSize(), 0);
    EXPECT_FALSE(info.exists);
}

TEST(PathInfoParse, ReplacesThePreviousDescriptionEvenFromItsOwnPath) {
    TempDir dir;
    PathInfo info(dir.path());
    ASSERT_TRUE(info.isFolder);
    // The argument is the very field that the parse sets. The path already ends in a separator
    // from the first parse, and no other may be added.
    info.Parse(info.fullPath);
    EXPECT_EQ(info.fullPath, dir.path() + PreferredSeparator());
    EXPECT_TRUE(info.isFolder);
    // A null path clears what the earlier parse found, down to the attributes.
    info.Parse(nullptr);
    EXPECT_EQ(info.fullPath, "");
    EXPECT_FALSE(info.exists);
    EXPECT_FALSE(info.isFolder);
    EXPECT_EQ(info.findData.fileAttributes, 0u);
}

struct SplitCase {
    PathStyle style;
    const char* fullPath;
    // In the order drive, folder, name, extension.
    PathInfo::Parts parts;
};

// These cases have no label, so the style and the path tell them apart in a failure message.
void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << (c.style == PathStyle::Windows ? "Windows " : "Posix ") << '"' << c.fullPath << '"';
}

class PathInfoSplit : public ::testing::TestWithParam<SplitCase> {};

// The split by the rules of both systems, the same table natively on each.
TEST_P(PathInfoSplit, KeepsTheDriveAndTheRootApart) {
    const SplitCase& c = GetParam();
    // The style comes from the case and not from the running system, so drive letters are also
    // tested where they do not exist.
    PathInfo::Parts parts = PathInfo::SplitPath(c.fullPath, c.style);
    EXPECT_EQ(parts.drive, c.parts.drive);
    EXPECT_EQ(parts.folder, c.parts.folder);
    EXPECT_EQ(parts.name, c.parts.name);
    EXPECT_EQ(parts.extension, c.parts.extension);
}

constexpr PathStyle kWin = PathStyle::Windows;

// Under Posix rules a backslash and a colon are plain characters, so "C:\Data\big" is all name.
// Under Windows rules both slashes separate, and a separator directly after the drive leaves the
// folder empty. Network paths and those starting with "\\?\" have no drive: the server and share,
// or the prefix with its "C:", stay in the folder, and dots in them start no extension.
INSTANTIATE_TEST_SUITE_P(
    Table, PathInfoSplit,
    ::testing::Values(
        SplitCase{PathStyle::Posix, "/Data/big.iso", {"", "/Data", "big", ".iso"}},
        SplitCase{PathStyle::Posix, "C:\\Data\\big.iso", {"", "", "C:\\Data\\big", ".iso"}},
        SplitCase{kWin, "C:\\Data\\big.iso", {"C:", "\\Data", "big", ".iso"}},
        SplitCase{kWin, "C:/Data\\big.iso", {"C:", "/Data", "big", ".iso"}},
        SplitCase{kWin, "C:\\Data\\", {"C:", "\\Data", "", ""}},
        SplitCase{kWin, "C:\\Data\\.", {"C:", "\\Data", ".", ""}},
        SplitCase{kWin, "C:\\", {"C:", "", "", ""}}, SplitCase{kWin, "C:", {"C:", "", "", ""}},
        SplitCase{kWin, "C:big.iso", {"C:", "", "big", ".iso"}},
        SplitCase{kWin, "\\big.iso", {"", "", "big", ".iso"}},
        SplitCase{kWin, "E:\\a.b\\slices.x", {"E:", "\\a.b", "slices", ".x"}},
        SplitCase{kWin, "\\\\server\\share\\part", {"", "\\\\server\\share", "part", ""}},
        SplitCase{kWin, "\\\\ser.ver\\sh.are\\", {"", "\\\\ser.ver\\sh.are", "", ""}},
        SplitCase{kWin, "\\\\?\\C:\\Data\\big.iso", {"", "\\\\?\\C:\\Data", "big", ".iso"}}));

} // namespace
} // namespace parvex
