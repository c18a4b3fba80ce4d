#include "FileStream.h"

#include "SysCalls.h"
#include "TempDir.h"
#include "posix/Descriptors.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <utility>
#include <vector>

namespace parvex {
namespace {

using test::TempDir;

std::vector<int> gClosed;

class FileStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gClosed.clear();
        test::WriteFile(dir / "a", "first");
        test::WriteFile(dir / "b", "second");
        sys::Calls().close = [](int fd) {
            gClosed.push_back(fd);
            return ::close(fd);
        };
    }
    void TearDown() override { sys::ResetCalls(); }
    TempDir dir;
};

// The fault tests make close fail through the seam; a close beside it would slip past them.
TEST_F(FileStreamTest, MoveAssignmentClosesThroughTheSystemCallSeam) {
    FileStream kept = FileStream::OpenRead(dir / "a");
    FileStream moved = FileStream::OpenRead(dir / "b");
    const int replaced = DescriptorOf(kept);
    const int taken = DescriptorOf(moved);
    kept = std::move(moved);
    EXPECT_EQ(gClosed, std::vector<int>{replaced});
    EXPECT_EQ(DescriptorOf(kept), taken);
    EXPECT_FALSE(moved.IsOpen());
    char buffer[16] = {};
    EXPECT_EQ(kept.Read(buffer, sizeof buffer), 6);
    EXPECT_EQ(std::string(buffer), "second");
}

TEST(FileOpWordsTest, OneTableForEveryMessage) {
    const std::pair<FileError::Op, std::pair<std::string, std::string>> expected[] = {
        {FileError::Op::Open, {"open", "opening"}},
        {FileError::Op::Create, {"create", "creating"}},
        {FileError::Op::Read, {"read", "reading"}},
        {FileError::Op::Write, {"write", "writing"}},
        {FileError::Op::Close, {"close", "closing"}},
        {FileError::Op::Seek, {"seek in", "seeking in"}},
    };
    for (const auto& [op, words] : expected) {
        EXPECT_EQ(WordsOf(op).verb, words.first);
        EXPECT_EQ(WordsOf(op).gerund, words.second);
        EXPECT_EQ(std::string(FileError(op, FileError::Reason::System, 0, "/x").what()),
                  "cannot " + words.first + " /x");
    }
}

} // namespace
} // namespace parvex
