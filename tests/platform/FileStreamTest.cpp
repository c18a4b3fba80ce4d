/*
 * Watches how FileStream uses the system calls by replacing entries of sys::Calls(). One test logs
 * which descriptor a move assignment closes; a table then drives ReadAt and WriteAt through
 * interrupted, short and failing transfers. Further tests cover length, kind and identity of open
 * files and the wording of errors. The replacements are global, so the fixtures that install them
 * reset the table in TearDown and clear their log or counters in SetUp.
 */
#include "FileStream.h"

#include "PublishFile.h"
#include "SysCalls.h"
#include "TempDir.h"
#include "posix/Descriptors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace parvex {
namespace {

using test::TempDir;

// Descriptors in the order they were closed; it stands outside the fixture because the lambda that
// fills it captures nothing.
std::vector<int> gClosed;

class FileStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gClosed.clear();
        test::WriteFile(dir / "a", "first");
        test::WriteFile(dir / "b", "second");
        // Replaced only after both files are written, so nothing from the setup can enter the log.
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
    // Both numbers are noted before the move, since afterwards kept holds the other descriptor and
    // moved holds none.
    const int replaced = DescriptorOf(kept);
    const int taken = DescriptorOf(moved);
    kept = std::move(moved);
    // Exactly one close is right: none would leak the old descriptor, and closing the taken one
    // would leave kept with a dead number.
    EXPECT_EQ(gClosed, std::vector<int>{replaced});
    EXPECT_EQ(DescriptorOf(kept), taken);
    EXPECT_FALSE(moved.IsOpen());
    char buffer[16] = {};
    // Reading "second" shows that the descriptor taken over is still open; the zeroed buffer ends
    // the text.
    EXPECT_EQ(kept.Read(buffer, sizeof buffer), 6);
    EXPECT_EQ(std::string(buffer), "second");
}

// The positional transfers through the seam: every case must end with the same bytes in
// the same place, or with the error the system gave.
struct PositionalCase {
    const char* name;
    std::function<void()> install;
    int readError;  // FileError code ReadAt must raise, 0 for none
    int writeError; // the same for WriteAt
};

// Reads and writes are counted apart, so the interruption of the write does not use up that of the
// read.
int gReads = 0;
int gWrites = 0;

ssize_t InterruptedOnce(int fd, void* b, size_t n, off_t at) {
    // Only the first call is interrupted, so the transfer must be tried again at the same offset
    // without losing a byte.
    if (++gReads == 1) return errno = EINTR, -1;
    return ::pread(fd, b, n, at);
}
ssize_t InterruptedOnceWrite(int fd, const void* b, size_t n, off_t at) {
    if (++gWrites == 1) return errno = EINTR, -1;
    return ::pwrite(fd, b, n, at);
}

class PositionalTransfers : public ::testing::TestWithParam<PositionalCase> {
  protected:
    void SetUp() override { gReads = gWrites = 0; }
    void TearDown() override { sys::ResetCalls(); }
    TempDir dir;
};

TEST_P(PositionalTransfers, MoveEveryByteOrRaiseTheSystemsError) {
    PublishFile file(dir / "f", 0666);
    FileStream& stream = file.Stream();
    const std::string head = "0123456789";
    // These ten bytes go in before the replacements and leave the position at 10, which the last
    // check expects to find unchanged.
    stream.Write(head);
    const std::string text = "positional bytes";
    GetParam().install();
    try {
        // Sixteen bytes at offset 4 overwrite "456789" and extend the file from 10 to 20 bytes.
        stream.WriteAt(4, text.data(), static_cast<std::int64_t>(text.size()));
        // Reached only when nothing was thrown, so a row that expects an error fails here; the
        // catch below compares the code.
        EXPECT_EQ(GetParam().writeError, 0) << "no error raised";
    } catch (const FileError& e) {
        EXPECT_EQ(e.op, FileError::Op::Write);
        EXPECT_EQ(e.code, GetParam().writeError);
        EXPECT_EQ(e.path, dir / "f");
    }
    char buffer[64] = {};
    try {
        // Past the end the read is short, not an error.
        EXPECT_EQ(stream.ReadAt(4, buffer, sizeof buffer),
                  GetParam().writeError ? 6 : static_cast<std::int64_t>(text.size()));
        EXPECT_EQ(GetParam().readError, 0) << "no error raised";
        if (!GetParam().writeError) {
            EXPECT_EQ(std::string(buffer), text);
        }
    } catch (const FileError& e) {
        EXPECT_EQ(e.op, FileError::Op::Read);
        EXPECT_EQ(e.code, GetParam().readError);
    }
    // Neither moves the stream's own position.
    EXPECT_EQ(stream.Position(), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Seam, PositionalTransfers,
    ::testing::Values(PositionalCase{"Plain", [] {}, 0, 0},
                      PositionalCase{"Interrupted",
                                     [] {
                                         sys::Calls().pread = InterruptedOnce;
                                         sys::Calls().pwrite = InterruptedOnceWrite;
                                     },
                                     0, 0},
                      PositionalCase{"ShortCounts",
                                     [] {
                                         sys::Calls().pread = [](int fd, void* b, size_t n,
                                                                 off_t at) {
                                             // A count of 3 is not the end of the file; ReadAt has
                                             // to go on until the buffer is full or a read gives
                                             // zero.
                                             return ::pread(fd, b, n < 3 ? n : 3, at);
                                         };
                                         sys::Calls().pwrite = [](int fd, const void* b, size_t n,
                                                                  off_t at) {
                                             // The 16 bytes take six calls, five of 3 and one of
                                             // 1, and both buffer and offset must advance by the
                                             // count stored.
                                             return ::pwrite(fd, b, n < 3 ? n : 3, at);
                                         };
                                     },
                                     0, 0},
                      PositionalCase{"WriteStoresNothing",
                                     [] {
                                         // Zero bytes without an errno must be raised as EIO, not
                                         // retried for ever. The file keeps its ten bytes, so the
                                         // read from offset 4 then finds 6.
                                         sys::Calls().pwrite = [](int, const void*, size_t,
                                                                  off_t) -> ssize_t { return 0; };
                                     },
                                     0, EIO},
                      PositionalCase{"ReadFails",
                                     [] {
                                         sys::Calls().pread = [](int, void*, size_t,
                                                                 off_t) -> ssize_t {
                                             return errno = EIO, -1;
                                         };
                                     },
                                     EIO, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileStreamTest, TruncateAndInfoTellTheFilesLengthAndKind) {
    PublishFile file(dir / "t", 0666);
    FileStream& stream = file.Stream();
    EXPECT_TRUE(stream.Info().IsRegular());
    stream.Write("some bytes");
    stream.Truncate(4);
    // The result may be empty, so it is asserted before it is dereferenced.
    ASSERT_TRUE(stream.CurrentInfo());
    EXPECT_EQ(stream.CurrentInfo()->size, 4);
    // Truncate also lengthens: the file grows from 4 bytes to 1,048,576.
    stream.Truncate(1 << 20);
    EXPECT_EQ(stream.CurrentInfo()->size, 1 << 20);
    FileStream read = FileStream::OpenRead(dir / "a");
    EXPECT_EQ(read.Info().size, 5);
    EXPECT_EQ(read.Info().kind, FileKind::Regular);
    // The id belongs to the file, not to the descriptor: two files differ, while a second opening
    // of "a" gives the same id.
    EXPECT_NE(read.Info().id, FileStream::OpenRead(dir / "b").Info().id);
    EXPECT_EQ(read.Info().id, FileStream::OpenRead(dir / "a").Info().id);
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
        // With code 0 no system text follows the path. The verb of Seek carries its own
        // preposition, giving "cannot seek in /x".
        EXPECT_EQ(std::string(FileError(op, FileError::Reason::System, 0, "/x").what()),
                  "cannot " + words.first + " /x");
    }
}

} // namespace
} // namespace parvex
