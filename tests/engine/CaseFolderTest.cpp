#include "EngineTestUtil.h"
#include "FakeCaseFolder.h"
#include "JobChecks.h"
#include "Planning.h"
#include "SliceWriter.h"
#include "SysUtils.h"
#include "TestMount.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <set>

namespace parvex {
namespace {

using test::CaughtText;
using test::ReadFile;
using test::WriteFile;

enum class Backend { FakeLookup, Fuse };

void PrintTo(Backend backend, std::ostream* os) {
    *os << (backend == Backend::Fuse ? "Fuse" : "FakeLookup");
}

// A folder that ignores case: a real one mounted through FUSE, or any folder seen through a
// look-up that plays FAT.
class CaseFolder : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        if (GetParam() == Backend::Fuse) {
            mount_ = std::make_unique<test::TestMount>(test::TestMount::Kind::CaseFold);
            if (!mount_->Mounted()) GTEST_SKIP() << mount_->WhyNot();
            folder_ = mount_->path();
        } else {
            fake_ = std::make_unique<test::FakeCaseFolder>();
            folder_ = plain_.path();
        }
    }
    void TearDown() override {
        fake_.reset();
        mount_.reset();
    }

    std::string In(const std::string& name) const { return folder_ + "/" + name; }
    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            names.insert(e.path().filename().string());
        return names;
    }
    void Plan(const std::string& source, std::int64_t size, const std::string& slice, int n) {
        test::FillJob(job, source, size, slice, ChangeFileExt(slice, ".bat"), nullptr);
        job.mode = jmCount;
        job.sliceCount = n;
        PlanTargets(job);
    }

    test::TempDir plain_;
    test::TempDir outside;
    std::unique_ptr<test::TestMount> mount_;
    std::unique_ptr<test::FakeCaseFolder> fake_;
    std::string folder_;
    SliceJob job;
    test::FakeHost host;
    bool cancel = false;
};

// Slice notes.002 is the file NOTES.002 there: the overwrite question must cover it.
TEST_P(CaseFolder, ANameInAnotherCaseIsAskedAbout) {
    WriteFile(In("NOTES.002"), "keep me");
    WriteFile(outside / "src", test::PatternBytes(3000));
    Plan(outside / "src", 3000, In("notes"), 3);
    host.answers = {mrNo};
    EXPECT_EQ(CaughtText([&] { CheckOverwrite(job, host); }), "Slicing canceled by user.");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "One or more slice files already exist. Overwrite?");
    EXPECT_EQ(ReadFile(In("NOTES.002")), "keep me");
    EXPECT_EQ(Listing(), std::set<std::string>{"NOTES.002"});
}

// Source DATA.001 and slice name data in the same folder: slice data.001 is the source,
// whatever inode number that spelling reports. The single slice has no batch file, whose
// naming rules would refuse the numbered job as well.
TEST_P(CaseFolder, TheSourceInAnotherCaseIsRefused) {
    const std::string original = test::PatternBytes(2000);
    WriteFile(In("DATA.001"), original);
    for (bool single : {true, false}) {
        ResetJob(job);
        if (single) {
            test::FillJob(job, In("DATA.001"), 2000, In("data.001"), In("data.bat"), nullptr);
            job.lastByte = 999;
            PlanTargets(job);
        } else {
            Plan(In("DATA.001"), 2000, In("data"), 2);
        }
        host.answers = {mrYes};
        std::string text = CaughtText([&] {
            CheckOverwrite(job, host);
            WriteSlices(job, &cancel, host);
        });
        EXPECT_EQ(text, "Unable to create slice file.") << single;
        EXPECT_EQ(ReadFile(In("DATA.001")), original) << single;
        EXPECT_EQ(Listing(), std::set<std::string>{"DATA.001"}) << single;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CaseFolder,
                         ::testing::Values(Backend::FakeLookup, Backend::Fuse),
                         [](const auto& info) {
                             return info.param == Backend::Fuse ? "Fuse" : "FakeLookup";
                         });

} // namespace
} // namespace parvex
