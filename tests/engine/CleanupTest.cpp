/*
 * Checks which files a run counts as its own and deletes. The fixture puts seven files on disk in
 * each case and marks some of them in the job as created, through the targets, the batch flag and
 * the extra files. One test then compares the list and its order, the other deletes and looks at
 * what is left.
 */
#include "Cleanup.h"

#include "EngineTestUtil.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <vector>

namespace parvex {
namespace {

using test::Exists;
using test::TempDir;

struct CleanupCase {
    const char* label;
    int slices;                      // p.001 ... all on disk, the source is "src"
    std::vector<int> created;        // slices this run wrote, 1-based
    bool batchCreated;               // p.bat is on disk in every case
    std::vector<const char*> extras; // other files this run created
    // In the order FilesOfThisRun has to give: batch file, extras, slices.
    std::vector<const char*> deleted;
};

void PrintTo(const CleanupCase& c, std::ostream* os) {
    *os << c.label;
}

class CleanupChoice : public ::testing::TestWithParam<CleanupCase> {
  protected:
    void SetUp() override {
        const auto& c = GetParam();
        // All seven exist whatever the case says, so a file the run did not create is there to be
        // deleted by mistake. Each holds its own name, which makes src 3 bytes long, the size
        // given to FillJob.
        for (const char* name : {"src", "p.bat", "p.001", "p.002", "p.003", "p.sha256", "p.sh"})
            test::WriteFile(dir / name, name);
        test::FillJob(job, dir / "src", 3, dir / "p", dir / "p.bat", nullptr);
        for (int i = 1; i <= c.slices; ++i) {
            SliceTarget* t = AppendTarget(job.targets, dir / ("p.00" + std::to_string(i)), 0, 1);
            for (int k : c.created)
                t->created = t->created || k == i;
        }
        job.batchCreated = c.batchCreated;
        for (const char* extra : c.extras)
            job.createdExtras.push_back(dir / extra);
    }
    std::vector<std::string> Expected() const {
        std::vector<std::string> paths;
        for (const char* name : GetParam().deleted)
            paths.push_back(dir / name);
        return paths;
    }

    TempDir dir;
    SliceJob job;
};

// Only what this run created or truncated, batch file first, never the source.
TEST_P(CleanupChoice, ListsOnlyThisRunsFiles) {
    EXPECT_EQ(FilesOfThisRun(job), Expected());
    EXPECT_EQ(WroteAnyFile(job), !GetParam().deleted.empty());
}

TEST_P(CleanupChoice, DeletesThemAndNothingElse) {
    DeleteFilesOfThisRun(job);
    std::set<std::string> gone(GetParam().deleted.begin(), GetParam().deleted.end());
    for (const char* name : {"src", "p.bat", "p.001", "p.002", "p.003", "p.sha256", "p.sh"})
        EXPECT_EQ(Exists(dir / name), gone.count(name) == 0) << name;
    // Deleting also has to clear the job's record, so that the run no longer counts as having
    // written anything.
    EXPECT_FALSE(WroteAnyFile(job));
}

// SingleSliceHasNoBatchFile sets the batch flag with just one target: p.bat must then stay, flag
// or not.
INSTANTIATE_TEST_SUITE_P(
    Table, CleanupChoice,
    ::testing::Values(
        CleanupCase{"NothingWritten", 3, {}, false, {}, {}},
        CleanupCase{"DeclinedOverwrite", 3, {}, false, {}, {}},
        CleanupCase{"CanceledInTheSecondSlice", 3, {1, 2}, true, {}, {"p.bat", "p.001", "p.002"}},
        CleanupCase{"FailedScriptAlreadyRemoved", 3, {1}, false, {}, {"p.001"}},
        CleanupCase{"WithChecksumAndJoinScript",
                    3,
                    {1, 2, 3},
                    true,
                    {"p.sha256", "p.sh"},
                    {"p.bat", "p.sha256", "p.sh", "p.001", "p.002", "p.003"}},
        CleanupCase{"SingleSliceHasNoBatchFile", 1, {1}, true, {}, {"p.001"}}),
    [](const auto& info) { return std::string(info.param.label); });

// A name this run wrote that leads to the source (it cannot, after the checks) is kept.
TEST(Cleanup, NeverTheSource) {
    TempDir dir;
    test::WriteFile(dir / "src", "source");
    SliceJob job;
    test::FillJob(job, dir / "src", 6, dir / "p", dir / "p.bat", nullptr);
    // The first of two ways to the source: a target marked as created that has the source's own
    // path.
    AppendTarget(job.targets, dir / "src", 0, 6)->created = true;
    // The second way is another name for the same file: comparing paths would not show that it is
    // the source, so the files themselves have to be compared.
    std::filesystem::create_hard_link(test::FsPath(dir / "src"), test::FsPath(dir / "hard"));
    job.createdExtras.push_back(dir / "hard");
    EXPECT_TRUE(FilesOfThisRun(job).empty());
    DeleteFilesOfThisRun(job);
    EXPECT_EQ(test::ReadFile(dir / "src"), "source");
    EXPECT_TRUE(Exists(dir / "hard"));
}

} // namespace
} // namespace parvex
