/*
 * Runs one table of source names through SuggestedSliceName twice. The first test compares the
 * name itself; the second builds the script and numbered slice names from it and checks that they
 * stay in the source's folder and never coincide with the source. A new row therefore has to hold
 * for both tests.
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

struct SuggestionCase {
    const char* label;
    std::string source;
    std::string suggested;
};

void PrintTo(const SuggestionCase& c, std::ostream* os) {
    *os << c.label;
}

class SuggestedNameTest : public ::testing::TestWithParam<SuggestionCase> {};

TEST_P(SuggestedNameTest, IsTheSourceWithoutItsExtension) {
    EXPECT_EQ(SuggestedSliceName(GetParam().source), GetParam().suggested);
}

// The slices and the script of the suggested name lie beside the source and carry its name.
TEST_P(SuggestedNameTest, PutsSlicesAndScriptBesideTheSource) {
    const std::string suggested = SuggestedSliceName(GetParam().source);
    const std::string folder = ExtractFilePath(GetParam().source);
    const std::string script = ChangeFileExt(suggested, ".bat");
    EXPECT_EQ(ExtractFilePath(script), folder);
    // A suggestion with an empty file name would leave a script called just ".bat". The hidden
    // rows avoid this by losing the leading dot: "/data/.hidden" gives "hidden" and then
    // "hidden.bat".
    EXPECT_NE(ExtractFileName(script), ".bat");
    // Plain stripping would turn "/data/join.bat" into "join", whose script is the source again;
    // the table wants "join_bat" there.
    EXPECT_NE(script, GetParam().source);
    const std::string base = SliceNameBase(suggested);
    // The numbers cover three digits and more, since "movie.001" would be hit by slice 1 and
    // "movie.1000" only by slice 1000.
    for (std::int64_t number : {1, 2, 999, 1000, 10001})
        EXPECT_NE(NumberedSliceName(base, number), GetParam().source) << number;
}

// An ending that could collide is kept behind an underscore, others are dropped: "track.01" has
// too few digits for a slice, and "join.BAT" differs from ".bat" in case.
INSTANTIATE_TEST_SUITE_P(
    Table, SuggestedNameTest,
    ::testing::Values(SuggestionCase{"WithExtension", "/data/movie.mkv", "/data/movie"},
                      SuggestionCase{"WithoutExtension", "/data/archive", "/data/archive"},
                      SuggestionCase{"DottedFolder", "/a.b/file", "/a.b/file"},
                      SuggestionCase{"DottedFolderAndExtension", "/a.b/file.iso", "/a.b/file"},
                      SuggestionCase{"TwoExtensions", "/data/backup.tar.gz", "/data/backup.tar"},
                      SuggestionCase{"HiddenFile", "/data/.hidden", "/data/hidden"},
                      SuggestionCase{"HiddenFileWithExtension", "/data/.cache.db", "/data/cache"},
                      SuggestionCase{"TrailingDot", "/data/movie.", "/data/movie"},
                      SuggestionCase{"BareName", "movie.mkv", "movie"},
                      SuggestionCase{"BareHiddenName", ".hidden", "hidden"},
                      SuggestionCase{"DotsOnly", "/data/...", "/data/..."},
                      SuggestionCase{"ASlice", "/data/movie.001", "/data/movie_001"},
                      SuggestionCase{"AThousandthSlice", "/data/movie.1000", "/data/movie_1000"},
                      SuggestionCase{"AScript", "/data/join.bat", "/data/join_bat"},
                      SuggestionCase{"HiddenSlice", "/data/.cache.002", "/data/cache_002"},
                      SuggestionCase{"TwoDigits", "/data/track.01", "/data/track"},
                      SuggestionCase{"CapitalScript", "/data/join.BAT", "/data/join"},
                      SuggestionCase{"RootFile", "/image.iso", "/image"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SuggestedName, NoSourceGivesNoName) {
    EXPECT_EQ(SuggestedSliceName(""), "");
}

} // namespace
} // namespace parvex
