/*
 * Runs tables of paths and names through the splitting, joining and name-checking functions and
 * compares the results with the values written in each row. The style is an argument of the path
 * functions, so the rows for both styles run on whatever platform the tests are built for. Each
 * table has a row struct, a PrintTo that labels a failing row, a fixture carrying the row as its
 * parameter, and one test body that runs once per row. A new case is therefore a new row, with no
 * change to the test bodies.
 */
#include "PathStyle.h"

#include "SysUtils.h"

#include <gtest/gtest.h>

#include <ostream>

namespace parvex {
namespace {

constexpr PathStyle kWin = PathStyle::Windows;
constexpr PathStyle kPosix = PathStyle::Posix;

// One path with the pieces it must split into. In the rows below, filePath followed by fileName
// gives the path back unchanged, so no character is lost or moved between them. root counts
// characters from the start, and extension includes its dot or is empty.
struct SplitCase {
    PathStyle style;
    const char* path;
    std::size_t root;
    const char* filePath; // ExtractFilePath
    const char* fileName; // ExtractFileName
    const char* extension;
    const char* dropped; // DropTrailingSeparator
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. The style is printed too, because "/" has a row in both styles and the path alone would
// not tell which one failed.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << (c.style == kWin ? "Windows " : "Posix ") << '"' << c.path << '"';
}

class PathSplit : public ::testing::TestWithParam<SplitCase> {};

// The same table runs natively on Windows, where the Windows rows are the build's own.
TEST_P(PathSplit, NeverCutsIntoTheRoot) {
    const SplitCase& c = GetParam();
    const std::string path = c.path;
    EXPECT_EQ(PathRootLength(path, c.style), c.root);
    EXPECT_EQ(ExtractFilePath(path, c.style), c.filePath);
    EXPECT_EQ(ExtractFileName(path, c.style), c.fileName);
    // The result is the index of the dot, or npos when the name has no extension. "/data/big.iso"
    // gives 9, and substr(9) is ".iso". "a.b/c" gives npos because its dot belongs to the folder,
    // and substr must not be called with npos, which would throw.
    std::size_t dot = ExtensionStart(path, c.style);
    EXPECT_EQ(dot == std::string::npos ? std::string{} : path.substr(dot), c.extension);
    EXPECT_EQ(DropTrailingSeparator(path, c.style), c.dropped);
    // The expected text is built from the same dot: an extension is replaced, and a path without
    // one gets the new one appended. "/data/big.iso" becomes "/data/big.bat" and "a.b/c" becomes
    // "a.b/c.bat".
    EXPECT_EQ(ChangeFileExt(path, ".bat", c.style),
              path.substr(0, dot == std::string::npos ? path.size() : dot) + ".bat");
}

// On Windows the root takes in the separator after it when there is one: "C:\" is 3 long and "C:"
// is 2. A share's root runs through the share name, so "\\server\share\" counts 2+6+1+5+1 = 15,
// and the UNC long form adds its own prefix to give 21. A separator inside the root is never
// dropped: "C:\Data\" loses its last one, while "C:\" stays whole. Dots inside the root start no
// extension either, as "\\ser.ver\sh.are" shows.
INSTANTIATE_TEST_SUITE_P(
    Table, PathSplit,
    ::testing::Values(
        // POSIX: '/' alone separates; a backslash and a colon are characters of a name.
        SplitCase{kPosix, "/data/big.iso", 1, "/data/", "big.iso", ".iso", "/data/big.iso"},
        SplitCase{kPosix, "/", 1, "/", "", "", "/"},
        SplitCase{kPosix, "//x", 1, "//", "x", "", "//x"},
        SplitCase{kPosix, "data/", 0, "data/", "", "", "data"},
        SplitCase{kPosix, "a.b/c", 0, "a.b/", "c", "", "a.b/c"},
        SplitCase{kPosix, "dir\\x.y", 0, "", "dir\\x.y", ".y", "dir\\x.y"},
        SplitCase{kPosix, "C:x.bin", 0, "", "C:x.bin", ".bin", "C:x.bin"},
        SplitCase{kPosix, "..", 0, "", "..", "", ".."},
        // Windows: drives.
        SplitCase{kWin, "C:\\Data\\big.iso", 3, "C:\\Data\\", "big.iso", ".iso",
                  "C:\\Data\\big.iso"},
        SplitCase{kWin, "C:/Data/big.iso", 3, "C:/Data/", "big.iso", ".iso", "C:/Data/big.iso"},
        SplitCase{kWin, "c:\\Data/sub\\x.y", 3, "c:\\Data/sub\\", "x.y", ".y", "c:\\Data/sub\\x.y"},
        SplitCase{kWin, "C:\\Data\\", 3, "C:\\Data\\", "", "", "C:\\Data"},
        SplitCase{kWin, "C:\\Data/", 3, "C:\\Data/", "", "", "C:\\Data"},
        SplitCase{kWin, "C:\\", 3, "C:\\", "", "", "C:\\"},
        SplitCase{kWin, "C:/", 3, "C:/", "", "", "C:/"},
        SplitCase{kWin, "C:", 2, "C:", "", "", "C:"},
        SplitCase{kWin, "C:big.iso", 2, "C:", "big.iso", ".iso", "C:big.iso"},
        SplitCase{kWin, "E:\\a.b\\slices", 3, "E:\\a.b\\", "slices", "", "E:\\a.b\\slices"},
        // The current drive's root, and relative paths.
        SplitCase{kWin, "\\", 1, "\\", "", "", "\\"}, SplitCase{kWin, "/", 1, "/", "", "", "/"},
        SplitCase{kWin, "\\Data\\big.iso", 1, "\\Data\\", "big.iso", ".iso", "\\Data\\big.iso"},
        SplitCase{kWin, "Data\\", 0, "Data\\", "", "", "Data"},
        SplitCase{kWin, "big.iso", 0, "", "big.iso", ".iso", "big.iso"},
        SplitCase{kWin, "..\\..", 0, "..\\", "..", "", "..\\.."},
        // Shares.
        SplitCase{kWin, "\\\\server\\share\\part", 15, "\\\\server\\share\\", "part", "",
                  "\\\\server\\share\\part"},
        SplitCase{kWin, "\\\\server\\share\\", 15, "\\\\server\\share\\", "", "",
                  "\\\\server\\share\\"},
        SplitCase{kWin, "\\\\ser.ver\\sh.are", 16, "\\\\ser.ver\\sh.are", "", "",
                  "\\\\ser.ver\\sh.are"},
        SplitCase{kWin, "//server/share/a.b", 15, "//server/share/", "a.b", ".b",
                  "//server/share/a.b"},
        SplitCase{kWin, "\\\\server", 8, "\\\\server", "", "", "\\\\server"},
        // Long-path prefixes.
        SplitCase{kWin, "\\\\?\\C:\\Data\\big.iso", 7, "\\\\?\\C:\\Data\\", "big.iso", ".iso",
                  "\\\\?\\C:\\Data\\big.iso"},
        SplitCase{kWin, "\\\\?\\C:\\", 7, "\\\\?\\C:\\", "", "", "\\\\?\\C:\\"},
        SplitCase{kWin, "\\\\?\\UNC\\server\\share\\a.b", 21, "\\\\?\\UNC\\server\\share\\", "a.b",
                  ".b", "\\\\?\\UNC\\server\\share\\a.b"},
        SplitCase{kWin, "\\\\?\\UNC\\srv\\sh.x", 16, "\\\\?\\UNC\\srv\\sh.x", "", "",
                  "\\\\?\\UNC\\srv\\sh.x"},
        SplitCase{kWin, "\\\\?\\unc\\srv\\sh\\x", 15, "\\\\?\\unc\\srv\\sh\\", "x", "",
                  "\\\\?\\unc\\srv\\sh\\x"},
        SplitCase{kWin, "\\\\.\\pipe\\name", 9, "\\\\.\\pipe\\", "name", "", "\\\\.\\pipe\\name"}));

// A folder and the path expected when the name "x" is put in it.
struct FolderCase {
    PathStyle style;
    const char* folder;
    const char* joined; // InFolder(folder, "x")
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << (c.style == kWin ? "Windows " : "Posix ") << '"' << c.folder << '"';
}

class PathInFolder : public ::testing::TestWithParam<FolderCase> {};

// An empty folder gives the bare name, since "/x" would point at the root instead. A folder that
// already ends in a separator gets no second one. On Windows "C:" gives "C:x", relative to that
// drive's current folder, because "C:\x" would be a different place; on POSIX "C:" is an ordinary
// name and gives "C:/x". The separator added follows the folder's own, so "C:/Data" gives
// "C:/Data/x", and a folder with none to follow, such as "Data", gets a backslash on Windows.
TEST_P(PathInFolder, AddsOneSeparatorInTheFoldersOwnStyle) {
    EXPECT_EQ(InFolder(GetParam().folder, "x", GetParam().style), GetParam().joined);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PathInFolder,
    ::testing::Values(FolderCase{kPosix, "", "x"}, FolderCase{kPosix, "/", "/x"},
                      FolderCase{kPosix, "/a", "/a/x"}, FolderCase{kPosix, "a\\b", "a\\b/x"},
                      FolderCase{kPosix, "C:", "C:/x"}, FolderCase{kWin, "", "x"},
                      FolderCase{kWin, "C:", "C:x"}, FolderCase{kWin, "C:\\", "C:\\x"},
                      FolderCase{kWin, "C:\\Data", "C:\\Data\\x"},
                      FolderCase{kWin, "C:/Data", "C:/Data/x"}, FolderCase{kWin, "Data", "Data\\x"},
                      FolderCase{kWin, "\\\\server\\share", "\\\\server\\share\\x"},
                      FolderCase{kWin, "\\\\server\\share\\", "\\\\server\\share\\x"}));

// Each name has two answers because a backslash or a colon is an ordinary character on POSIX but
// separates or names a drive or stream on Windows. No row is bare on Windows alone.
struct BareCase {
    const char* name;
    bool posix;
    bool windows;
};

void PrintTo(const BareCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class BareFileName : public ::testing::TestWithParam<BareCase> {};

// A name from a set file that is not bare would write outside the set's folder.
TEST_P(BareFileName, HasNoFolderDriveOrStream) {
    // "." and ".." are refused in both styles since they mean folders, but "..." is an ordinary
    // name. The empty name is refused too.
    EXPECT_EQ(IsBareFileName(GetParam().name, kPosix), GetParam().posix);
    EXPECT_EQ(IsBareFileName(GetParam().name, kWin), GetParam().windows);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BareFileName,
    ::testing::Values(BareCase{"big.iso", true, true}, BareCase{"", false, false},
                      BareCase{".", false, false}, BareCase{"..", false, false},
                      BareCase{"...", true, true}, BareCase{"a/b", false, false},
                      BareCase{"/a", false, false}, BareCase{"..\\up", true, false},
                      BareCase{"a\\b", true, false}, BareCase{"C:a", true, false},
                      BareCase{"a:stream", true, false}, BareCase{"\\\\server", true, false}));

struct NameCase {
    const char* name;
    const char* why; // empty: Windows can have the name
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class WindowsNameRefusals : public ::testing::TestWithParam<NameCase> {};

TEST_P(WindowsNameRefusals, SayWhyANameCannotBe) {
    // The reason is compared, not just whether there is one, so a name refused on the wrong
    // grounds fails as well.
    EXPECT_EQ(WindowsNameRefusal(GetParam().name), GetParam().why);
}

// Reasons shared by several rows. The refusal of a single character names that character, so those
// rows spell out their own text.
const char* const kDevice = "Windows keeps that name for a device.";
const char* const kEnd = "Windows drops a dot or a space at the end of a name.";
const char* const kControl = "Windows file names can't hold control characters.";

// The device check ignores case and looks at the part before the first dot, without spaces at its
// end: "nul.tar.gz" and "con .txt" are refused, ".con" is not. COM and LPT need exactly one digit
// from 1 to 9, so "COM0" and "COM10" pass, but the superscript digits, two bytes each in UTF-8,
// count as digits here. "." and ".." pass although they end in a dot.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowsNameRefusals,
    ::testing::Values(
        NameCase{"CON", kDevice}, NameCase{"prn", kDevice}, NameCase{"Aux.txt", kDevice},
        NameCase{"nul.tar.gz", kDevice}, NameCase{"COM1", kDevice}, NameCase{"com9.001", kDevice},
        NameCase{"LPT1", kDevice}, NameCase{"lpt9.bat", kDevice}, NameCase{"COM\xC2\xB9", kDevice},
        NameCase{"LPT\xC2\xB3.x", kDevice}, NameCase{"CONIN$", kDevice},
        NameCase{"con .txt", kDevice}, NameCase{"name.", kEnd}, NameCase{"name ", kEnd},
        NameCase{"a:b", "Windows file names can't hold the character ':'."},
        NameCase{"a*b", "Windows file names can't hold the character '*'."},
        NameCase{"a?b", "Windows file names can't hold the character '?'."},
        NameCase{"a\"b", "Windows file names can't hold the character '\"'."},
        NameCase{"a<b", "Windows file names can't hold the character '<'."},
        NameCase{"a>b", "Windows file names can't hold the character '>'."},
        NameCase{"a|b", "Windows file names can't hold the character '|'."},
        NameCase{"a\\b", "Windows file names can't hold the character '\\'."},
        NameCase{"a\tb", kControl}, NameCase{"a\x1F", kControl}, NameCase{"a\nb", kControl},
        // Names near the refused ones that Windows takes as they are.
        NameCase{"COM0", ""}, NameCase{"COM10", ""}, NameCase{"LPT", ""}, NameCase{"console", ""},
        NameCase{"nul1.txt", ""}, NameCase{".con", ""}, NameCase{"CON\xC2\xB9", ""},
        NameCase{"a.b", ""}, NameCase{".hidden", ""}, NameCase{" lead", ""},
        NameCase{"vid\xC3\xA9o", ""}, NameCase{".", ""}, NameCase{"..", ""}));

} // namespace
} // namespace parvex
