#include "JoinSetFixture.h"

#include "TestMount.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tuple>

namespace parvex {
namespace {

using test::ReadFile;
using test::TestMount;
using test::WriteFile;

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Restores the umask the test found.
class Umask {
  public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

  private:
    mode_t old_;
};

class JoinPublish : public ::testing::TestWithParam<std::tuple<bool, bool>>,
                    public test::JoinSetFixture {
  protected:
    void SetUp() override { PublishFile::AllowUnnamed(std::get<1>(GetParam())); }
    void TearDown() override { PublishFile::AllowUnnamed(true); }
    void MakePrivateSet(mode_t mostPrivate) {
        MakeSet(10000, "3000", std::get<0>(GetParam()));
        for (int i = 1; i <= SliceCount(); ++i)
            ::chmod(NumberedSliceName(Set("part"), i).c_str(), i == 2 ? mostPrivate : 0644);
    }
};

// What was private in the set stays private once joined; the umask still applies on top.
TEST_P(JoinPublish, JoinedFileNoMoreOpenThanTheMostPrivateSlice) {
    for (auto [slice, mask, joined] : {std::tuple<mode_t, mode_t, mode_t>{0600, 022, 0600},
                                       {0640, 022, 0640},
                                       {0644, 077, 0600},
                                       {0755, 022, 0644}}) {
        SCOPED_TRACE(slice);
        std::filesystem::remove_all(dir / "set");
        std::filesystem::remove_all(dir / "src");
        MakePrivateSet(slice);
        Umask umask(mask);
        ASSERT_EQ(Join(), "");
        EXPECT_EQ(ModeOf(Out()), joined);
    }
}

TEST_P(JoinPublish, ReplacedFileKeepsItsMode) {
    MakePrivateSet(0600);
    WriteFile(Out(), "old");
    ::chmod(Out().c_str(), 0664);
    host.defaultAnswer = mrYes;
    ASSERT_EQ(Join(), "");
    EXPECT_EQ(ModeOf(Out()), 0664u);
    EXPECT_EQ(ReadFile(Out()), source);
}

// The program's entries decide what SIGXFSZ does; a join leaves it as it found it.
TEST_P(JoinPublish, LeavesTheFileSizeSignalAlone) {
    MakeSet(10000, "3000", std::get<0>(GetParam()));
    struct sigaction before {};
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ASSERT_EQ(::sigaction(SIGXFSZ, &dfl, &before), 0);
    ASSERT_EQ(Join(), "");
    struct sigaction after {};
    ::sigaction(SIGXFSZ, &before, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
}

// A USB stick or SD card has neither RENAME_NOREPLACE nor hard links: the join still
// completes there, and still never replaces a file unasked.
TEST_P(JoinPublish, JoinsOntoExFat) {
    TestMount stick(TestMount::Kind::ExFat);
    if (!stick.Mounted()) GTEST_SKIP() << stick.WhyNot();
    MakeSet(10000, "3000", std::get<0>(GetParam()));
    job.outputPath = stick / "joined.bin";
    ASSERT_EQ(Join(), "");
    EXPECT_EQ(ReadFile(stick / "joined.bin"), source);
    EXPECT_EQ(test::Snapshot(stick.path()).size(), 1u);

    job = JoinJob{};
    job.outputPath = stick / "joined.bin";
    WriteFile(stick / "joined.bin", "theirs");
    EXPECT_EQ(Join(), "Joining canceled by user.");
    EXPECT_EQ(ReadFile(stick / "joined.bin"), "theirs");
}

INSTANTIATE_TEST_SUITE_P(Paths, JoinPublish,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         test::CheckedUnnamedName);

} // namespace
} // namespace parvex
