#include "JoinTestUtil.h"
#include "PublishFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <tuple>
#include <unistd.h>

namespace parvex {
namespace {

using test::MiB;
using test::TempDir;

// A source name that the batch file escapes ('%') and the shell script quotes ('\'').
const std::string kSourceName = "it's 100%.bin";

struct ModeCase {
    const char* label;
    std::uint8_t mode;
    const char* number;
    std::size_t sourceSize;
    int slices;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.label;
}

// Which set file the user chooses, and which of the set files are there: the slicer's
// NAME.bat, or NAME.sh or NAME.sha256 alone.
enum class Chosen { Slice, Batch, Shell, Checksums };

class JoinRoundTrip : public ::testing::TestWithParam<std::tuple<ModeCase, Chosen, bool>> {
  protected:
    TempDir dir;
    std::string source;
    void TearDown() override { PublishFile::AllowUnnamed(true); }

    void SliceSource(const ModeCase& c) {
        std::filesystem::create_directory(dir / "src");
        std::filesystem::create_directory(dir / "set");
        source = test::PatternBytes(c.sourceSize, 3);
        test::WriteFile(dir / ("src/" + kSourceName), source);
        JobInputTexts texts;
        texts.mode = c.mode;
        texts.source = dir / ("src/" + kSourceName);
        texts.sliceName = dir / "set/part";
        (c.mode == jmCount ? texts.count : texts.maxSize) = c.number;
        test::SliceWithEngine(texts);
    }
    std::string Arrange(Chosen chosen, int slices) {
        std::string base = dir / "set/part";
        if (chosen == Chosen::Slice) return NumberedSliceName(base, slices);
        if (chosen == Chosen::Batch) return base + ".bat";
        ::unlink((base + ".bat").c_str());
        if (chosen == Chosen::Shell) {
            test::WriteShellScript(base, kSourceName);
            return base + ".sh";
        }
        test::WriteChecksumFile(base, slices, dir / ("src/" + kSourceName), kSourceName);
        return base + ".sha256";
    }
};

// Slice, then join from any one file of the set: the same bytes under the source's name,
// beside the slices, and nothing else left in their folder.
TEST_P(JoinRoundTrip, GivesTheSourceBackByteForByte) {
    const auto& [c, chosen, unnamed] = GetParam();
    PublishFile::AllowUnnamed(unnamed);
    SliceSource(c);
    JoinJob job;
    job.setFile = Arrange(chosen, c.slices);
    auto before = test::Snapshot(dir / "set");
    test::FakeHost host;

    ASSERT_EQ(test::RunJoinJob(job, host), "");

    EXPECT_TRUE(job.outputWritten);
    EXPECT_EQ(job.outputPath, dir / ("set/" + kSourceName));
    ASSERT_EQ(job.set.slices.size(), static_cast<std::size_t>(c.slices));
    bool verified = chosen == Chosen::Checksums;
    EXPECT_EQ(job.wholeCheck, verified ? SliceCheck::Ok : SliceCheck::NotChecked);
    for (const JoinSlice& slice : job.set.slices)
        EXPECT_EQ(slice.check, verified ? SliceCheck::Ok : SliceCheck::NotChecked)
            << slice.fileName;
    EXPECT_TRUE(test::ReadFile(dir / ("set/" + kSourceName)) == source);
    auto after = test::Snapshot(dir / "set");
    after.erase(kSourceName);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(host.boxes.empty());
}

std::string RoundTripName(const ::testing::TestParamInfo<JoinRoundTrip::ParamType>& info) {
    static const char* const kChosen[] = {"Slice", "Batch", "Shell", "Checksums"};
    return std::string(std::get<0>(info.param).label) + "_From" +
           kChosen[static_cast<int>(std::get<1>(info.param))] +
           (std::get<2>(info.param) ? "_Unnamed" : "_Named");
}

INSTANTIATE_TEST_SUITE_P(
    Table, JoinRoundTrip,
    ::testing::Combine(
        ::testing::Values(ModeCase{"BySizeOdd", jmMaxSize, "100000", 1000003, 11},
                          ModeCase{"BySizeChunkEdges", jmMaxSize, "1048577", 3 * MiB + 2, 3},
                          ModeCase{"ByCountEmptySlices", jmCount, "7", 3, 7},
                          ModeCase{"ByCountThousandAndOne", jmCount, "1001", 5000, 1001}),
        ::testing::Values(Chosen::Slice, Chosen::Batch, Chosen::Shell, Chosen::Checksums),
        ::testing::Bool()),
    RoundTripName);

// A single slice keeps the name it was given and has no set file: the join asks for the
// joined file's name and puts a bare name beside the slice.
TEST(JoinSingleSlice, AsksForTheNameAndGivesTheRangeBack) {
    TempDir dir;
    std::string source = test::PatternBytes(5000, 9);
    test::WriteFile(dir / "src.bin", source);
    JobInputTexts texts;
    texts.mode = jmSingle;
    texts.source = dir / "src.bin";
    texts.startOffset = "1000";
    texts.endOffset = "3999";
    texts.sliceName = dir / "piece.001";
    test::SliceWithEngine(texts);
    JoinJob job;
    job.setFile = dir / "piece.001";
    test::FakeHost host;
    host.fileNames = {"range.bin"};

    ASSERT_EQ(test::RunJoinJob(job, host), "");

    EXPECT_EQ(host.fileNamePrompts,
              std::vector<std::string>{"No file of the slice set names the joined file. Name it:"});
    EXPECT_EQ(test::ReadFile(dir / "range.bin"), source.substr(1000, 3000));
}

} // namespace
} // namespace parvex
