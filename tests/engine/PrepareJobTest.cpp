#include "PrepareJob.h"

#include "ChildProcess.h"
#include "EngineTestUtil.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace parvex {
namespace {

using test::CaughtText;

class PrepareJobTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    SliceJob job;
    test::FakeHost host;
    test::RecordingTarget window;

    void SetUp() override { test::WriteFile(dir / "src.bin", std::string(1000, 's')); }
    std::string Prepare(const JobInputTexts& t) {
        return CaughtText([&] { PrepareJob(job, t, &window, host); });
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const auto& box : host.boxes)
            captions.push_back(box.caption + "|" + box.text.substr(0, 20));
        return captions;
    }
};

// Input, checks, planning and the overwrite question follow one another as designed: the
// correction of the last byte comes before the question about the planned file.
TEST_F(PrepareJobTest, RunsTheStepsInTheirOrder) {
    test::WriteFile(dir / "piece.bin", "someone's");
    JobInputTexts t;
    t.mode = jmSingle;
    t.source = dir / "src.bin";
    t.startOffset = "10";
    t.endOffset = "5000";
    t.sliceName = dir / "piece.bin";
    host.answers = {mrYes};
    ASSERT_EQ(Prepare(t), "");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Warning|The last byte must b",
                                                    "Warning|One or more slice fi"}));
    ASSERT_NE(job.targets, nullptr);
    EXPECT_EQ(job.targets->fileName, dir / "piece.bin");
    EXPECT_EQ(job.targets->start, 10);
    EXPECT_EQ(job.targets->size, 990);
    EXPECT_EQ(job.targets->next, nullptr);
    EXPECT_EQ(job.notifyWindow, &window);
    EXPECT_EQ(test::ReadFile(dir / "piece.bin"), "someone's");
}

// A folder that cannot be written is refused before the overwrite and free-space questions,
// which would otherwise be answered for nothing.
TEST(PrepareJobFolderTest, AReadOnlyTargetFolderIsRefusedBeforeAnyQuestion) {
    test::TempDir dir(test::TempDir::Base::ReachableByAll);
    test::WriteFile(dir / "src.bin", std::string(1000, 's'));
    std::filesystem::create_directory(dir / "out");
    test::WriteFile(dir / "out/part.002", "someone's");
    ASSERT_EQ(::chmod((dir / "out").c_str(), 0555), 0);
    std::string text = test::RunWithoutPrivileges(dir.path(), [&] {
        SliceJob job;
        test::FakeHost host;
        host.defaultAnswer = mrYes;
        JobInputTexts t;
        t.mode = jmCount;
        t.source = dir / "src.bin";
        t.count = "3";
        t.sliceName = dir / "out/part";
        std::string error = CaughtText([&] { PrepareJob(job, t, nullptr, host); });
        return error + "|" + std::to_string(host.boxes.size());
    });
    EXPECT_EQ(text, "Unable to create slice file.\n" + (dir / "out") + ": Permission denied|0");
    EXPECT_EQ(test::Listing(dir / "out"), std::set<std::string>{"part.002"});
}

TEST_F(PrepareJobTest, DeclinedOverwriteKeepsThePlanForTheCleanup) {
    test::WriteFile(dir / "part.002", "mine");
    JobInputTexts t;
    t.mode = jmCount;
    t.source = dir / "src.bin";
    t.count = "3";
    t.sliceName = dir / "part";
    EXPECT_EQ(Prepare(t), "Slicing canceled by user.");
    EXPECT_EQ(CountTargets(job.targets), 3);
    EXPECT_EQ(job.sliceSize, 334);
}

// A run that failed keeps its job for the clean-up; the next run must not carry any of it,
// even when it fails before its own input is read.
TEST_F(PrepareJobTest, NothingOfAnEarlierRunSurvives) {
    job.sourcePath = "/stale/source";
    job.sourceName = "source";
    job.sliceName = job.batchPath = "/stale/part.bat";
    job.sourceSize = job.sliceSize = job.firstByte = job.lastByte = 77;
    job.sliceCount = 7;
    job.batchCreated = true;
    AppendTarget(job.targets, "/stale/part.001", 0, 77)->created = true;
    JobInputTexts t;
    t.mode = jmMaxSize;
    EXPECT_EQ(Prepare(t), "A file must be selected for slicing.");
    EXPECT_EQ(job.sourcePath, "");
    EXPECT_EQ(job.sourceName, "");
    EXPECT_EQ(job.sliceName, "");
    EXPECT_EQ(job.batchPath, "");
    EXPECT_EQ(job.sourceSize + job.sliceSize + job.firstByte + job.lastByte, 0);
    EXPECT_EQ(job.sliceCount, 0);
    EXPECT_FALSE(job.batchCreated);
    EXPECT_EQ(job.targets, nullptr);
}

} // namespace
} // namespace parvex
