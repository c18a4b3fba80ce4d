#include "ChildProcess.h"
#include "EngineTestUtil.h"
#include "JobChecks.h"
#include "Planning.h"
#include "SliceWriter.h"
#include "StringTable.h"
#include "SysCalls.h"
#include "SysUtils.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace parvex {
namespace {

using test::CaughtText;
using test::Exists;
using test::Listing;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A job of three slices of a 3,000-byte source, slices "p" in dir; the overwrite question
// is answered Yes, as --yes does.
class TargetChecks : public ::testing::Test {
  protected:
    void SetUp() override { WriteFile(dir / "src", source); }
    void TearDown() override { sys::ResetCalls(); }

    void Plan(const std::string& slice = "p", std::int64_t sliceSize = 1000) {
        test::FillJob(job, dir / "src", 3000, dir / slice, ChangeFileExt(dir / slice, ".bat"),
                      nullptr);
        job.mode = jmMaxSize;
        job.sliceSize = sliceSize;
        PlanTargets(job);
    }
    std::string Run() {
        host.defaultAnswer = mrYes;
        return CaughtText([&] {
            CheckOverwrite(job, host);
            WriteSlices(job, &cancel, host);
        });
    }

    // Reachable by the user the unprivileged test drops to.
    TempDir dir{TempDir::Base::ReachableByAll};
    TempDir elsewhere;
    const std::string source = test::PatternBytes(3000, 3);
    SliceJob job;
    test::FakeHost host;
    bool cancel = false;
};

// The link to plant, and where, the moment the writer opens that name.
std::string gPlantAt;
std::string gPlantTarget;

int PlantingOpen(const char* path, int flags, mode_t mode) {
    if (gPlantAt == path) {
        ::unlink(path);
        if (::symlink(gPlantTarget.c_str(), path) != 0) return -1;
        gPlantAt.clear();
    }
    return ::open(path, flags, mode);
}

struct RaceCase {
    const char* label;
    bool existedAtTheCheck;
    const char* why; // the second line of the error, after the quoted path
};

void PrintTo(const RaceCase& c, std::ostream* os) {
    *os << c.label;
}

class LinkPlantedDuringTheRun : public TargetChecks,
                                public ::testing::WithParamInterface<RaceCase> {};

// p.002 is checked, p.001 is written, and only then a link to an unrelated file appears at
// p.002: the job fails naming p.002, and the unrelated file keeps every byte.
TEST_P(LinkPlantedDuringTheRun, FailsNamingTheFileAndLeavesTheLinkTargetAlone) {
    WriteFile(elsewhere / "unrelated", "not ours");
    if (GetParam().existedAtTheCheck) WriteFile(dir / "p.002", "old");
    Plan();
    gPlantAt = dir / "p.002";
    gPlantTarget = elsewhere / "unrelated";
    sys::Calls().open = PlantingOpen;
    EXPECT_EQ(Run(), "Unable to create slice file.\n\"" + (dir / "p.002") + "\" " + GetParam().why);
    EXPECT_TRUE(gPlantAt.empty()) << "the writer never opened p.002";
    EXPECT_EQ(ReadFile(elsewhere / "unrelated"), "not ours");
    EXPECT_EQ(ReadFile(dir / "p.001"), source.substr(0, 1000));
    EXPECT_FALSE(Exists(dir / "p.003"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkPlantedDuringTheRun,
    ::testing::Values(RaceCase{"AtAnAbsentName", false, "changed after it was checked."},
                      RaceCase{"AtAFileToOverwrite", true,
                               "is a symbolic link; links are not written through."}),
    [](const auto& info) { return std::string(info.param.label); });

struct LinkCase {
    const char* label;
    const char* name;   // where the link stands
    const char* target; // in the other folder
    std::int32_t id;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.label;
}

class ExistingLink : public TargetChecks, public ::testing::WithParamInterface<LinkCase> {};

// Even with the overwrite agreed, nothing is written through a link: the job is refused
// before the first file, naming the link.
TEST_P(ExistingLink, IsRefusedBeforeAnythingIsWritten) {
    const auto& c = GetParam();
    WriteFile(elsewhere / "unrelated", "not ours");
    ASSERT_EQ(::symlink((elsewhere / c.target).c_str(), (dir / c.name).c_str()), 0);
    Plan();
    std::string designed = LoadStr(c.id);
    EXPECT_EQ(Run(), designed + "\n\"" + (dir / c.name) +
                         "\" is a symbolic link; links are not written through.");
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"src", c.name}));
    EXPECT_EQ(Listing(elsewhere.path()), std::set<std::string>{"unrelated"});
    EXPECT_EQ(ReadFile(elsewhere / "unrelated"), "not ours");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExistingLink,
    ::testing::Values(LinkCase{"SliceLinkedToAFile", "p.002", "unrelated", idCreateSliceFailed},
                      LinkCase{"DanglingSliceLink", "p.003", "new", idCreateSliceFailed},
                      LinkCase{"BatchFileLink", "p.bat", "unrelated", idCreateBatchFailed}),
    [](const auto& info) { return std::string(info.param.label); });

// A base of 251 bytes fits .001 to .999, not .1000: the job is refused before the first
// slice instead of failing at the thousandth.
TEST_F(TargetChecks, ANameLongerThanTheFolderTakesIsRefusedBeforeWriting) {
    const std::string base(251, 'n');
    Plan(base, 3);
    ASSERT_EQ(CountTargets(job.targets), 1000);
    EXPECT_EQ(Run(), "Unable to create slice file.\n" + (dir / base) + ".1000: File name too long");
    EXPECT_EQ(Listing(dir.path()), std::set<std::string>{"src"});
}

// A read-only p.002 that the user agreed to overwrite: nothing is written, not even p.001.
TEST_F(TargetChecks, AnExistingFileThatCannotBeWrittenIsRefusedBeforeWriting) {
    WriteFile(dir / "p.002", "read only");
    ASSERT_EQ(::chmod((dir / "p.002").c_str(), 0444), 0);
    Plan();
    std::string text = test::RunWithoutPrivileges(dir.path(), [&] { return Run(); });
    EXPECT_EQ(text, "Unable to create slice file.\n" + (dir / "p.002") + ": Permission denied");
    EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"p.002", "src"}));
    EXPECT_EQ(ReadFile(dir / "p.002"), "read only");
}

} // namespace
} // namespace parvex
