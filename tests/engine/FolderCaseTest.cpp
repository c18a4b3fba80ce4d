/*
 * Checks how names are folded to lower case and compared, and how a folder is judged to ignore
 * case or not. The first tests work on strings alone; the others put a FakeCaseFolder between
 * FolderCase and a temporary folder, so that the file system type is the test's choice. The fake
 * is in force only while it lives, so it is made before the FolderCase that is to see it.
 */
#include "FolderCase.h"

#include "FakeCaseFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <ostream>

namespace parvex {
namespace {

struct FoldCase_ {
    const char* name;
    const char* folded;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failure would show the struct's
// raw bytes, which are two pointers and tell nothing.
void PrintTo(const FoldCase_& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class FoldCaseTest : public ::testing::TestWithParam<FoldCase_> {};

TEST_P(FoldCaseTest, LowersEveryLetterAndKeepsOtherBytes) {
    EXPECT_EQ(FoldCase(GetParam().name), GetParam().folded);
}

// Some literals are split because a hex escape takes in every hex digit after it: "\xffAB" would
// be read as one escape too large for a char. "\xc3\x84RGER" needs no split, as R is no hex digit.
INSTANTIATE_TEST_SUITE_P(
    Table, FoldCaseTest,
    ::testing::Values(FoldCase_{"NOTES.002", "notes.002"}, FoldCase_{"data", "data"},
                      FoldCase_{"\xc3\x84RGER.TXT", "\xc3\xa4rger.txt"},                 // Ä
                      FoldCase_{"\xce\xa3\xce\x9f\xce\xa6", "\xcf\x83\xce\xbf\xcf\x86"}, // ΣΟΦ
                      FoldCase_{"\xff"
                                "AB",
                                "\xff"
                                "ab"}, // not UTF-8
                      FoldCase_{"\xc0\xaf"
                                "A",
                                "\xc0\xaf"
                                "a"}, // overlong '/': not a separator, bytes kept
                      FoldCase_{"\xe0\x80\xaf"
                                "B",
                                "\xe0\x80\xaf"
                                "b"}, // overlong
                      FoldCase_{"\xed\xa0\x80"
                                "C",
                                "\xed\xa0\x80"
                                "c"}, // surrogate
                      FoldCase_{"", ""}));

// The second pair differs both ways at once: v and \xc3\xa9 are small where the other name has
// capitals. The last pair keeps a comparison that says yes to everything from passing.
TEST(FoldCaseTest, SameNameIgnoringCase) {
    EXPECT_TRUE(SameNameIgnoringCase("DATA.001", "data.001"));
    EXPECT_TRUE(SameNameIgnoringCase("vid\xc3\x89o", "VID\xc3\xa9O"));
    EXPECT_FALSE(SameNameIgnoringCase("data.001", "data.002"));
}

// The label ends up in the test's name, so it may hold only letters, digits and underscores.
struct TypeCase {
    const char* label;
    long type;
    NameMatch match;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.label;
}

class FolderByType : public ::testing::TestWithParam<TypeCase> {};

// Known file systems are told by their type alone, without looking at any entry.
TEST_P(FolderByType, IsClassifiedByItsFileSystem) {
    test::TempDir dir;
    // Nothing is written to the folder, so the answer can rest on this type alone.
    test::FakeCaseFolder lookup(GetParam().type);
    FolderCase cases;
    EXPECT_EQ(cases.Match(dir.path()), GetParam().match);
}

// The two types with the top bit set are cast from unsigned: a 64-bit long keeps 0xFF534D42 as
// 4283649346, a 32-bit one holds it as a negative number.
INSTANTIATE_TEST_SUITE_P(
    Table, FolderByType,
    ::testing::Values(TypeCase{"Fat", 0x4d44, NameMatch::IgnoresCase},
                      TypeCase{"Exfat", 0x2011BAB0, NameMatch::IgnoresCase},
                      TypeCase{"Ntfs", 0x5346544e, NameMatch::IgnoresCase},
                      TypeCase{"Cifs", static_cast<long>(0xFF534D42u), NameMatch::IgnoresCase},
                      TypeCase{"Smb2", static_cast<long>(0xFE534D42u), NameMatch::IgnoresCase},
                      TypeCase{"Ext4", 0xEF53, NameMatch::Exact},
                      TypeCase{"Tmpfs", 0x01021994, NameMatch::Exact},
                      TypeCase{"Fuse", 0x65735546, NameMatch::Unknown},
                      TypeCase{"Overlay", 0x794c7630, NameMatch::Unknown}),
    [](const auto& info) { return std::string(info.param.label); });

// Where the type tells nothing, the folder is asked for an entry in another case.
TEST(FolderCase, UnknownFolderAnsweringInAnotherCaseIgnoresCase) {
    test::TempDir dir;
    test::WriteFile(dir / "DATA.001", "x");
    {
        test::FakeCaseFolder lookup(0x65735546);
        FolderCase cases;
        EXPECT_TRUE(cases.IgnoresCase(dir.path(), "DATA.001"));
        // In the table above, the same type on an empty folder gives Unknown.
        EXPECT_EQ(cases.Match(dir.path()), NameMatch::IgnoresCase);
    }
    // Seen as it is, a folder of a case-sensitive file system: data.001 is not there, and
    // a second spelling on disk is a file of its own.
    test::WriteFile(dir / "data.001", "y");
    // Where case is ignored the second write went into the first file, so DATA.001 now reads "y";
    // elsewhere it still holds "x".
    if (test::ReadFile(dir / "DATA.001") == "y")
        GTEST_SKIP() << "the temporary folder ignores case itself (as Windows folders do): "
                        "there is no second spelling on disk";
    // The fake went with the block above, so this one sees the folder as it is.
    FolderCase cases;
    EXPECT_FALSE(cases.IgnoresCase(dir.path(), "DATA.001"));
    // A name without letters has no other spelling to try, so it cannot show that case is ignored.
    EXPECT_FALSE(cases.IgnoresCase(dir.path(), "123"));
}

} // namespace
} // namespace parvex
