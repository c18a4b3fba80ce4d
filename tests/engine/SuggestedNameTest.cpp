/*
 * Checks the slice name proposed for a source file by running one table of sources and expected
 * suggestions through two tests. The first compares the suggestion itself. The second derives the
 * script name and numbered slice names from it, and checks that the script stays in the source's
 * folder and that none of these names is the source. An empty source is tested apart from the
 * table.
 */
#include "SuggestedName.h"

#include "Planning.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace parvex {
namespace {

// The label becomes part of the test's name, so it must be unique within the table and made of
// letters, digits or underscores.
struct NameCase {
    const char* label;
    std::string source;
    std::string suggested;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class SuggestedNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SuggestedNameTest, IsTheSourceWithoutItsExtension) {
    EXPECT_EQ(SuggestedSliceName(GetParam().source), GetParam().suggested);
}

// The slices and the script of the suggested name lie beside the source and carry its name.
TEST_P(SuggestedNameTest, PutsSlicesAndScriptBesideTheSource) {
    const std::string suggested = SuggestedSliceName(GetParam().source);
    const std::string folder = ExtractFilePath(GetParam().source);
    const std::string script = ChangeFileExt(suggested, ".bat");
    EXPECT_EQ(ExtractFilePath(script), folder);
    // A hidden source such as .hidden must not lead to a script with nothing before its extension.
    EXPECT_NE(ExtractFileName(script), ".bat");
    // For /data/join.bat a suggestion of /data/join would make the script /data/join.bat, the
    // source itself; /data/join_bat avoids that.
    EXPECT_NE(script, GetParam().source);
    const std::string base = SliceNameBase(suggested);
    // Suggesting /data/movie for /data/movie.001 would give slice 1 the name of the source. The
    // numbers include both sides of the step from three digits to four.
    for (std::int64_t number : {1, 2, 999, 1000, 10001})
        EXPECT_NE(NumberedSliceName(base, number), GetParam().source) << number;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SuggestedNameTest,
    ::testing::Values(NameCase{"WithExtension", "/data/movie.mkv", "/data/movie"},
                      NameCase{"WithoutExtension", "/data/archive", "/data/archive"},
                      NameCase{"DottedFolder", "/a.b/file", "/a.b/file"},
                      NameCase{"DottedFolderAndExtension", "/a.b/file.iso", "/a.b/file"},
                      NameCase{"TwoExtensions", "/data/backup.tar.gz", "/data/backup.tar"},
                      NameCase{"HiddenFile", "/data/.hidden", "/data/hidden"},
                      NameCase{"HiddenFileWithExtension", "/data/.cache.db", "/data/cache"},
                      NameCase{"TrailingDot", "/data/movie.", "/data/movie"},
                      NameCase{"BareName", "movie.mkv", "movie"},
                      NameCase{"BareHiddenName", ".hidden", "hidden"},
                      NameCase{"DotsOnly", "/data/...", "/data/..."},
                      NameCase{"ASlice", "/data/movie.001", "/data/movie_001"},
                      NameCase{"AThousandthSlice", "/data/movie.1000", "/data/movie_1000"},
                      NameCase{"AScript", "/data/join.bat", "/data/join_bat"},
                      NameCase{"HiddenSlice", "/data/.cache.002", "/data/cache_002"},
                      NameCase{"TwoDigits", "/data/track.01", "/data/track"},
                      NameCase{"CapitalScript", "/data/join.BAT", "/data/join"},
                      NameCase{"RootFile", "/image.iso", "/image"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SuggestedName, NoSourceGivesNoName) {
    EXPECT_EQ(SuggestedSliceName(""), "");
}

} // namespace
} // namespace parvex
