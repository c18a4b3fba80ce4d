/*
 * Runs WriteSlices on real files in a temporary folder and compares the bytes it leaves there, the
 * messages it sends and the text of the error it raises. In WriterTest the job is filled first,
 * then its targets are planned, and only then does the run start, because planning works on the
 * filled job and the run on the planned list. RunCount in WriterRefusal does the same steps for an
 * assumed size of 1000 bytes, and its callers expect an error and no new output. SameFileAsSource
 * reuses it for a table of outputs that are the source or each other.
 */
#include "SliceWriter.h"

#include "EngineTestUtil.h"
#include "Links.h"
#include "PathStyle.h"
#include "Planning.h"
#include "SysUtils.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace parvex {
namespace {

using test::CaughtText;
using test::RecordingTarget;
using test::TempDir;
using Msg = RecordingTarget::Message;
using test::MiB;

// Every run here goes once through each copy path; both must look the same from outside.
class WriterTest : public ::testing::TestWithParam<CopyPath> {
  protected:
    TempDir dir;
    SliceJob job;
    // The job is given this object's address, so the messages of a run collect here; a test may
    // also hook onMessage to act in the middle of a run.
    RecordingTarget receiver;
    test::FakeHost host;
    // WriteSlices gets the address, not the value, so a callback can raise it while slices are
    // being written.
    bool cancel = false;
    // The source's bytes kept in memory; the expected slices are cut from it with substr.
    std::string data;

    // Call this before Single or Count: it fills the job, source size included, that they plan
    // from.
    void Source(std::size_t size) {
        data = test::PatternBytes(size);
        test::WriteFile(dir / "src.bin", data);
        test::FillJob(job, dir / "src.bin", static_cast<std::int64_t>(size), dir / "part",
                      dir / "part.bat", &receiver);
    }
    // Both ends are inclusive, so 100 to 199 is a slice of 100 bytes.
    void Single(std::int64_t first, std::int64_t last) {
        job.mode = jmSingle;
        job.firstByte = first;
        job.lastByte = last;
        PlanTargets(job);
    }
    void Count(std::int32_t n) {
        job.mode = jmCount;
        job.sliceCount = n;
        PlanTargets(job);
    }
    // Gives the text of the error raised, or "" for a run that ended without one, so tests can
    // compare both outcomes in the same way.
    std::string Run() {
        return CaughtText([&] { WriteSlices(job, &cancel, host, {GetParam()}); });
    }
};

// One slice size and the messages it must cause. In the table, a slice opens with a message whose
// wParam is its size capped at 1 MiB and whose lastChunk is 0; then comes one message per chunk
// with wParam 0 and the chunk's bytes. So 2.5 MiB gives an opening and chunks of 1, 1 and 0.5 MiB,
// while an empty slice still gives two messages.
struct SequenceCase {
    std::int64_t size;
    std::vector<std::pair<std::intptr_t, std::int32_t>> messages; // wParam, lastChunk
};

TEST_P(WriterTest, MessageSequencePerSliceSize) {
    const SequenceCase cases[] = {
        {0, {{0, 0}, {0, 0}}},
        {MiB, {{MiB, 0}, {0, MiB}}},
        {MiB + 1, {{MiB, 0}, {0, MiB}, {0, 1}}},
        {5 * MiB / 2, {{MiB, 0}, {0, MiB}, {0, MiB}, {0, MiB / 2}}},
    };
    Source(3 * MiB);
    for (const auto& c : cases) {
        // The same job serves all rows, so the target of the row before has to go, or the next run
        // would write it as well.
        ResetJob(job);
        test::FillJob(job, dir / "src.bin", 3 * MiB, dir / "one.bin", dir / "one.bat", &receiver);
        receiver.messages.clear();
        job.mode = jmSingle;
        job.firstByte = 7;
        // For the empty slice this is 6, one below firstByte. The target is appended by hand
        // below, so no planning has to accept such a range.
        job.lastByte = 7 + c.size - 1;
        AppendTarget(job.targets, job.sliceName, 7, c.size);
        ASSERT_EQ(Run(), "");
        std::vector<Msg> want;
        for (auto [w, chunk] : c.messages)
            want.push_back({w, dir / "one.bin", chunk});
        EXPECT_EQ(receiver.messages, want) << c.size;
        EXPECT_EQ(test::ReadFile(dir / "one.bin"),
                  data.substr(7, static_cast<std::size_t>(c.size)));
        // A lone slice has nothing to join, so no batch file may appear.
        EXPECT_FALSE(test::Exists(dir / "one.bat"));
        // The host is pumped once per message. The counter runs on across rows, hence the reset
        // below.
        EXPECT_EQ(host.pumps, static_cast<int>(receiver.messages.size()));
        host.pumps = 0;
    }
}

TEST_P(WriterTest, SlicesJoinToTheSourceAndAreRecordedAsCreated) {
    // 3,158,073 bytes leave a remainder of 1 when divided by 4, so the slices can't all have the
    // same length and a lost last byte would show.
    Source(3 * MiB + 12345);
    Count(4);
    ASSERT_EQ(Run(), "");
    std::string joined;
    // The list is in slice order, so appending file after file must give back the source.
    for (SliceTarget* t = job.targets; t; t = t->next) {
        joined += test::ReadFile(t->fileName);
        EXPECT_TRUE(t->created);
    }
    EXPECT_EQ(joined, data);
    EXPECT_TRUE(job.batchCreated);
    EXPECT_EQ(test::ReadFile(dir / "src.bin"), data);
}

TEST_P(WriterTest, CancelDuringSliceThreeOfFive) {
    Source(10 * MiB);
    Count(5); // 2 MiB each: one begin and two chunk messages per slice
    receiver.onMessage = [&](const Msg& m) {
        // The opening message of part.003 has a wParam above 0, so this first matches its first
        // chunk, when 1 MiB of the slice is written.
        if (m.fileName == dir / "part.003" && m.wParam == 0) cancel = true;
    };
    // A cancelled run ends without an error; the caller has to look at the flag itself.
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(test::ReadFile(dir / "part.001"), data.substr(0, 2 * MiB));
    EXPECT_EQ(test::ReadFile(dir / "part.002"), data.substr(2 * MiB, 2 * MiB));
    // The slice cut off by the cancel keeps the one chunk it got, which starts at 4 MiB in the
    // source.
    EXPECT_EQ(test::ReadFile(dir / "part.003"), data.substr(4 * MiB, MiB));
    EXPECT_FALSE(test::Exists(dir / "part.004"));
    EXPECT_FALSE(test::Exists(dir / "part.005"));
    // The batch file names just the three slices that were begun, the incomplete one among them.
    std::string bat = test::ReadFile(dir / "part.bat");
    // The copy line ends with the output name, never with "+ " before it.
    EXPECT_NE(bat.find("copy \"part.001\" /b + \"part.002\" /b + \"part.003\" /b \"src.bin\" /b\n"),
              std::string::npos)
        << bat;
    // The fourth target was never begun. The created flag is what tells planned files from files
    // that exist.
    EXPECT_FALSE(job.targets->next->next->next->created);
}

TEST_P(WriterTest, OneTargetLeavesAnExistingBatchFileAlone) {
    Source(1000);
    test::WriteFile(dir / "part.bat", "mine");
    // Set before planning, since the target takes its name from here; a single slice uses the name
    // as given, without a number.
    job.sliceName = dir / "cut";
    Single(100, 199);
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(test::ReadFile(dir / "cut"), data.substr(100, 100));
    EXPECT_EQ(test::ReadFile(dir / "part.bat"), "mine");
}

TEST_P(WriterTest, SourceThatShrankGivesShortSlicesWithoutError) {
    Source(3000);
    Count(3);
    // Done after planning, so the job still expects three slices of 1000 bytes. The 1500 bytes
    // left fill the first, half of the second and none of the third.
    ASSERT_EQ(::truncate((dir / "src.bin").c_str(), 1500), 0);
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(test::ReadFile(dir / "part.001"), data.substr(0, 1000));
    EXPECT_EQ(test::ReadFile(dir / "part.002"), data.substr(1000, 500));
    EXPECT_EQ(test::ReadFile(dir / "part.003"), "");
}

TEST_P(WriterTest, SparseSourceBeyondFourGiBUsesWideOffsets) {
    // Just over 5 GiB. An offset cut to 32 bits would land near 1 GiB, inside the hole, and read
    // zeros instead of the tail.
    const std::int64_t size = (5LL << 30) + 10;
    std::string path = dir / "sparse.img";
    {
        // Written only at its end, so that the rest is a hole that costs no disk space.
        std::ofstream out(test::FsPath(path), std::ios::binary);
        // The flush makes a failed write show here and not unnoticed when the stream closes.
        ASSERT_TRUE(out.seekp(size - 10).write("TAIL-BYTES", 10).flush());
    }
    test::FillJob(job, path, size, dir / "tail.bin", dir / "tail.bat", &receiver);
    // The last 12 bytes are two from the hole and the ten written ones, so the slice spans the
    // border between hole and data.
    Single(size - 12, size - 1);
    ASSERT_EQ(Run(), "");
    // The length is given because the text begins with zero bytes, at which a plain C string would
    // end.
    EXPECT_EQ(test::ReadFile(dir / "tail.bin"), std::string("\0\0TAIL-BYTES", 12));
}

// Signal dispositions belong to the program: a library that changed one would change it
// for every thread and child of whoever links it.
TEST_P(WriterTest, LeavesTheSignalDispositionsAlone) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no signal dispositions of this kind (no SIGXFSZ)";
#else
    struct sigaction before {};
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    // Starts from a known disposition and keeps the one in force, so that the test can put it
    // back.
    ASSERT_EQ(::sigaction(SIGXFSZ, &defaultAction, &before), 0);
    Source(3000);
    Count(3);
    ASSERT_EQ(Run(), "");
    // The next call reads the disposition left by the run and restores the earlier one in one
    // step, before the check can fail.
    struct sigaction after {};
    ::sigaction(SIGXFSZ, &before, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
#endif
}

INSTANTIATE_TEST_SUITE_P(BothPaths, WriterTest,
                         ::testing::Values(CopyPath::Auto, CopyPath::ReadWrite),
                         [](const auto& info) {
                             return info.param == CopyPath::Auto ? "Kernel" : "ReadWrite";
                         });

class WriterRefusal : public ::testing::Test {
  protected:
    TempDir dir;
    SliceJob job;
    test::FakeHost host;
    bool cancel = false;

    // The job is told 1000 bytes whatever the source is, so that planning works even for a folder
    // or a missing file and the refusal has to come from WriteSlices. Planning stays outside
    // CaughtText, so an error from it can't pass for the expected one.
    std::string RunCount(const std::string& source, const std::string& slice, std::int32_t n) {
        test::FillJob(job, source, 1000, slice, slice + ".bat", nullptr);
        job.batchPath = ChangeExt(slice);
        job.sliceCount = n;
        PlanByCount(job);
        return CaughtText([&] { WriteSlices(job, &cancel, host); });
    }
    // A dot counts only behind the last slash: /t/p.x becomes /t/p.bat, but /t.d/p becomes
    // /t.d/p.bat.
    static std::string ChangeExt(const std::string& s) {
        auto dot = s.rfind('.');
        auto slash = s.rfind('/');
        return (dot != std::string::npos && dot > slash ? s.substr(0, dot) : s) + ".bat";
    }
};

TEST_F(WriterRefusal, EmptyTargetListIs506) {
    // No planning follows, so the target list is still empty when the run starts.
    test::FillJob(job, dir / "x", 0, dir / "p", dir / "p.bat", nullptr);
    EXPECT_EQ(CaughtText([&] { WriteSlices(job, &cancel, host); }),
              "A file name for slice(s) must be given.");
}

TEST_F(WriterRefusal, SourceThatIsNotARegularFileIs516WithoutBlocking) {
#ifdef _WIN32
    // Windows has no FIFOs in its file system.
    const std::initializer_list<const char*> names = {"folder", "missing"};
#else
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    const std::initializer_list<const char*> names = {"fifo", "folder", "missing"};
#endif
    std::filesystem::create_directory(test::FsPath(dir / "folder"));
    for (const char* name : names) {
        // Drops the targets planned for the name before; the job is shared by the whole loop.
        FreeTargets(job.targets);
        // A system failure adds the path and the system's reason on a second line.
        std::string reason = name == std::string("missing")
                                 ? "\n" + (dir / name) + ": " + SysErrorMessage(ENOENT)
                                 : "";
        EXPECT_EQ(RunCount(dir / name, dir / "p", 2),
                  "Unable to open file selected for splicing." + reason);
        EXPECT_FALSE(test::Exists(dir / "p.001")) << name;
        EXPECT_FALSE(test::Exists(dir / "p.bat")) << name;
    }
}

TEST_F(WriterRefusal, BatchFileThatCannotBeCreatedIs517) {
    test::WriteFile(dir / "src", std::string(1000, 'x'));
    // A folder in the batch file's place can't be opened for writing, whatever rights the test
    // runs with.
    std::filesystem::create_directory(test::FsPath(dir / "p.bat"));
    EXPECT_EQ(RunCount(dir / "src", dir / "p", 2),
              "Unable to create batch file to reassemble slices.");
    // The batch file must be settled before the first slice, or p.001 would be left over.
    EXPECT_FALSE(test::Exists(dir / "p.001"));
}

TEST_F(WriterRefusal, SpecialFileAsSliceIs518BeforeAnythingIsWritten) {
    test::WriteFile(dir / "src", std::string(1000, 'x'));
    // The helper may skip the test instead of making the FIFO. A skip inside a helper returns only
    // from the helper, so the test has to return by itself on the next line.
    ASSERT_TRUE(test::MakeFifo(dir / "p.002") || IsSkipped());
    if (IsSkipped()) return;
    EXPECT_EQ(RunCount(dir / "src", dir / "p", 3), "Unable to create slice file.");
    // The first slice has a usable name, yet it isn't written: the targets are checked as a whole
    // before any output.
    EXPECT_FALSE(test::Exists(dir / "p.001"));
    EXPECT_FALSE(test::Exists(dir / "p.bat"));
}

struct SameFileCase {
    const char* name;
    const char* source;                          // name of the source in the folder
    std::function<void(const TempDir&)> prepare; // makes the alias
    const char* slice;                           // slice name given
    std::int32_t count;
    // A "DIR/" in it stands for the temporary folder, whose path is known only when the test runs.
    const char* error;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const SameFileCase& c, std::ostream* os) {
    *os << c.name;
}

class SameFileAsSource : public WriterRefusal, public ::testing::WithParamInterface<SameFileCase> {
  protected:
    // A set, because a directory is listed in no particular order.
    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
};

// Without share modes a target could truncate the very file being read.
TEST_P(SameFileAsSource, IsRefusedAndTheSourceStaysWhole) {
    const auto& c = GetParam();
    std::string original = test::PatternBytes(1000);
    test::WriteFile(dir / c.source, original);
    c.prepare(dir);
    if (IsSkipped()) return;
    // Taken after prepare, so the alias belongs to the state that must remain; a file added or
    // removed by the run would then show.
    auto before = Listing();
    std::string error = c.error;
    if (auto at = error.find("DIR/"); at != std::string::npos)
        error.replace(at, 4, dir.path() + PreferredSeparator());
    EXPECT_EQ(RunCount(dir / c.source, dir / c.slice, c.count), error);
    EXPECT_EQ(test::ReadFile(dir / c.source), original);
    EXPECT_EQ(Listing(), before);
}

// Slices planned by count are numbered even when there is one, so "big" with count 1 meets a
// source named big.001. With "x" the derived batch path x.bat is the source itself.
INSTANTIATE_TEST_SUITE_P(
    Table, SameFileAsSource,
    ::testing::Values(
        SameFileCase{"SingleSliceNamedLikeSource", "big.001", [](const TempDir&) {}, "big", 1,
                     "Unable to create slice file."},
        SameFileCase{"NumberedSliceIsSource", "big.002", [](const TempDir&) {}, "big", 3,
                     "Unable to create slice file."},
        SameFileCase{"HardLink", "src",
                     [](const TempDir& d) { test::MakeHardLink(d / "src", d / "out.002"); }, "out",
                     2, "Unable to create slice file."},
        SameFileCase{"SymbolicLink", "src",
                     [](const TempDir& d) { test::MakeSymlink(d / "src", d / "out.002"); }, "out",
                     2,
                     "Unable to create slice file.\n\"DIR/out.002\" is a symbolic link; "
                     "links are not written through."},
        SameFileCase{"BatchPathIsSource", "x.bat", [](const TempDir&) {}, "x", 2,
                     "Unable to create batch file to reassemble slices."},
        SameFileCase{"TargetsLinkedToEachOther", "src",
                     [](const TempDir& d) {
                         // Neither output is the source here, but out.001 and out.bat are one
                         // file, so writing either would destroy the other.
                         test::WriteFile(d / "out.001", "old");
                         test::MakeHardLink(d / "out.001", d / "out.bat");
                     },
                     "out", 3, "Unable to create batch file to reassemble slices."}),
    [](const auto& info) { return std::string(info.param.name); });

// A link made to a file this run would write must not truncate it, even when the link
// dangled before the run began: no name is written through a link, and the link is refused
// before the first file.
TEST_F(WriterRefusal, NameLeadingToAnEarlierSliceIsRefusedBeforeWriting) {
    std::string original = test::PatternBytes(1000);
    test::WriteFile(dir / "src", original);
    // z.001 doesn't exist yet, so the link dangles and a check that follows it would find nothing
    // amiss.
    ASSERT_TRUE(test::MakeSymlink(dir / "z.001", dir / "z.002") || IsSkipped());
    if (IsSkipped()) return;
    EXPECT_EQ(RunCount(dir / "src", dir / "z", 3),
              "Unable to create slice file.\n\"" + (dir / "z.002") +
                  "\" is a symbolic link; links are not written through.");
    EXPECT_FALSE(test::Exists(dir / "z.001"));
    EXPECT_FALSE(test::Exists(dir / "z.003"));
    EXPECT_FALSE(test::Exists(dir / "z.bat"));
}

} // namespace
} // namespace parvex
