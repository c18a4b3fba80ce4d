/*
 * Gives CheckTargetSpace made-up file system figures through a probe function and checks which of
 * three ways it takes: it passes silently, asks the user, or raises an error. Plan builds the
 * target list, the fake host holds the answer and records the question, and the probe notes which
 * folders were looked at. Since the figures are invented, slices of 4 GiB and more cost no disk
 * space. Only the last test calls the real ProbeFileSystem.
 */
#include "SpaceCheck.h"

#include "EngineTestUtil.h"
#include "FileInfo.h"
#include "PathStyle.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace parvex {
namespace {

using test::CaughtText;
using test::FakeHost;
using test::TempDir;

struct SpaceCase {
    const char* label;
    std::vector<std::int64_t> slices; // part.001, part.002, ...; two or more add part.bat
    // A file that a slice will replace gives its space back: 5000 bytes over an old part.001 of
    // 2000 need only 3000 more. An old part.002 that isn't a target gives back nothing.
    std::vector<std::pair<std::string, std::size_t>> existing; // files already there
    std::uint64_t freeBytes;
    // Files take whole blocks: 5000 bytes in blocks of 4096 need 8192.
    std::uint64_t blockSize;
    std::int64_t type;
    // Queued even when no question is expected. Rows that must pass use mrNo, so that a needless
    // question would also end in the cancel error.
    int answer;           // to the free-space question
    std::string question; // "" when none is asked; DIR stands for the folder
    std::string error;    // "" when the job may go on
};

void PrintTo(const SpaceCase& c, std::ostream* os) {
    *os << c.label;
}

// Works on its own copy of the text, so the shared templates stay usable for the next case.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        text.replace(at, what.size(), with);
    return text;
}

class SpaceCheckTest : public ::testing::TestWithParam<SpaceCase> {
  protected:
    // Lays the slices end to end: {5000, 0} gives part.001 at 0 and an empty part.002 at 5000. The
    // fixed "00" suits at most nine slices.
    void Plan(const std::vector<std::int64_t>& sizes) {
        // No such file is made; the check has to manage with the job's figures alone.
        job.sourceName = "movie.mkv";
        job.batchPath = dir / "part.bat";
        std::int64_t start = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            AppendTarget(job.targets, dir / ("part.00" + std::to_string(i + 1)), start, sizes[i]);
            start += sizes[i];
        }
    }

    TempDir dir;
    SliceJob job;
    // Collects the folders the check asks about, in order and with repeats, so a second look at
    // the same folder would show.
    std::vector<std::string> probed;
};

const std::string kQuestion = "Slicing needs %N bytes of free space in DIR/, but only %F bytes "
                              "are free there. Go on anyway?";

// The figures are passed as text with their thousands separators, so the number format is tested
// too.
std::string Question(const std::string& needed, const std::string& free) {
    return Replaced(Replaced(kQuestion, "%N", needed), "%F", free);
}

TEST_P(SpaceCheckTest, AsksOrRefusesWithTheFigures) {
    const SpaceCase& c = GetParam();
    Plan(c.slices);
    for (const auto& [name, size] : c.existing)
        test::WriteFile(dir / name, std::string(size, 'x'));
    FakeHost host;
    host.answers.push_back(c.answer);
    // Reports the same device and figures for whatever folder it is asked about.
    FileSystemProbe probe = [&](const std::string& folder) {
        probed.push_back(folder);
        return FileSystemInfo{true, 7, c.freeBytes, c.blockSize, c.type};
    };

    // The folder as the check names it, with the system's own separator.
    const std::string folder = dir.path() + PreferredSeparator();
    EXPECT_EQ(CaughtText([&] { CheckTargetSpace(job, host, probe); }),
              Replaced(c.error, "DIR/", folder));

    // The count must be right before boxes[0] is read.
    ASSERT_EQ(host.boxes.size(), c.question.empty() ? 0u : 1u);
    if (!c.question.empty()) {
        EXPECT_EQ(host.boxes[0].text, Replaced(c.question, "DIR/", folder));
        EXPECT_EQ(host.boxes[0].caption, "Warning");
        EXPECT_EQ(host.boxes[0].buttons, MsgButtons::YesNo);
    }
    // One folder, looked at once however many slices it holds.
    EXPECT_EQ(probed, std::vector<std::string>{folder});
    // The check only measures: files that are to be replaced must still have their old content,
    // also after a No.
    for (const auto& [name, size] : c.existing)
        EXPECT_EQ(test::ReadFile(dir / name), std::string(size, 'x'));
}

const std::string kCanceled = "Slicing canceled by user.";
// The limit is 2^32 - 1 bytes, so a slice of exactly 4 GiB is one byte too large.
const std::string kFatRefusal =
    "The target folder DIR/ is on a FAT file system, which can't hold a slice of "
    "4,294,967,296 bytes. The largest slice it can hold is 4,294,967,295 bytes.";

// The rows go in pairs around a limit, such as 4999 and 5000 bytes free for a slice of 5000.
// BlocksJustEnough adds up to 12,288: two blocks for the 5000 bytes, none for the empty slice and
// one for the batch file. FatRefusesBeforeAsking has no free space at all and still expects no
// question, because a Yes couldn't make the slice fit the file system. The last row shows that the
// size limit hangs on the type, not on the size alone.
INSTANTIATE_TEST_SUITE_P(
    Table, SpaceCheckTest,
    ::testing::Values(
        SpaceCase{
            "NotEnoughNo", {5000}, {}, 4999, 1, 0, mrNo, Question("5,000", "4,999"), kCanceled},
        SpaceCase{"NotEnoughYes", {5000}, {}, 4999, 1, 0, mrYes, Question("5,000", "4,999"), ""},
        SpaceCase{"JustEnough", {5000}, {}, 5000, 1, 0, mrNo, "", ""},
        SpaceCase{"ReplacedFileCounted", {5000}, {{"part.001", 2000}}, 3000, 1, 0, mrNo, "", ""},
        SpaceCase{"ReplacedFileNotEnough",
                  {5000},
                  {{"part.001", 2000}},
                  2999,
                  1,
                  0,
                  mrNo,
                  Question("3,000", "2,999"),
                  kCanceled},
        SpaceCase{"OtherFilesNotCounted",
                  {5000},
                  {{"part.002", 2000}},
                  3000,
                  1,
                  0,
                  mrNo,
                  Question("5,000", "3,000"),
                  kCanceled},
        SpaceCase{
            "WholeBlocks", {5000}, {}, 8191, 4096, 0, mrNo, Question("8,192", "8,191"), kCanceled},
        SpaceCase{"BlocksJustEnough", {5000, 0}, {}, 12288, 4096, 0, mrNo, "", ""},
        SpaceCase{"FatRefusesTooLargeSlice",
                  {4294967296LL},
                  {},
                  1LL << 40,
                  4096,
                  kMsdosSuperMagic,
                  mrYes,
                  "",
                  kFatRefusal},
        SpaceCase{"FatRefusesBeforeAsking",
                  {4294967296LL},
                  {},
                  0,
                  4096,
                  kMsdosSuperMagic,
                  mrYes,
                  "",
                  kFatRefusal},
        SpaceCase{"FatHoldsLargestFile",
                  {4294967295LL},
                  {},
                  1LL << 40,
                  4096,
                  kMsdosSuperMagic,
                  mrNo,
                  "",
                  ""},
        SpaceCase{"OtherTypeHoldsLargeSlice",
                  {4294967296LL},
                  {},
                  1LL << 40,
                  4096,
                  0x58465342,
                  mrNo,
                  "",
                  ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SpaceCheckBatchTest, BatchFileNeedsRoomBesideTheSlices) {
    TempDir dir;
    SliceJob job;
    job.sourceName = "movie.mkv";
    job.batchPath = dir / "part.bat";
    AppendTarget(job.targets, dir / "part.001", 0, 1000);
    AppendTarget(job.targets, dir / "part.002", 1000, 1000);
    FakeHost host;
    // Exactly the 2000 bytes that the two slices take, so only the batch file can push the need
    // over the limit.
    auto probe = [](const std::string&) { return FileSystemInfo{true, 1, 2000, 1, 0}; };
    // No answer was queued, and the host's reply without one counts as a refusal.
    EXPECT_EQ(CaughtText([&] { CheckTargetSpace(job, host, probe); }), kCanceled);
    ASSERT_EQ(host.boxes.size(), 1u);
    // Only the end is compared, as the figure needed depends on the length of the batch file's
    // text.
    EXPECT_TRUE(host.boxes[0].text.ends_with("but only 2,000 bytes are free there. Go on anyway?"))
        << host.boxes[0].text;
}

TEST(SpaceCheckProbeTest, UnknownFileSystemIsNotChecked) {
    TempDir dir;
    SliceJob job;
    AppendTarget(job.targets, dir / "one.bin", 0, 1LL << 50);
    FakeHost host;
    // A default FileSystemInfo has known unset. Its other figures then mean nothing, so even a
    // slice of 2^50 bytes passes without a question.
    auto probe = [](const std::string&) { return FileSystemInfo{}; };
    EXPECT_TRUE(CheckTargetSpace(job, host, probe));
    EXPECT_TRUE(host.boxes.empty());
}

TEST(SpaceCheckProbeTest, RealFiguresOfATemporaryFolder) {
    TempDir dir;
    FileSystemInfo info = ProbeFileSystem(dir.path());
#ifdef _WIN32
    // The volume's serial number, which is what a file's identity holds there.
    FileInfo st;
    ASSERT_EQ(TargetInfo(dir.path(), st), 0);
    const std::uint64_t device = st.id.device;
#else
    struct stat st {};
    ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
    // The device number is what tells whether two folders share a file system, so it has to agree
    // with what stat reports.
    const auto device = static_cast<std::uint64_t>(st.st_dev);
#endif
    EXPECT_TRUE(info.known);
    EXPECT_EQ(info.device, device);
    EXPECT_GE(info.blockSize, 512u);
    EXPECT_NE(info.type, 0);
    // A folder that can't be probed comes back as unknown and not as an error, which the check
    // above then lets pass.
    EXPECT_FALSE(ProbeFileSystem(dir / "missing").known);
}

} // namespace
} // namespace parvex
