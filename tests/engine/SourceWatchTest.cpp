/*
 * Alters the source at a fixed point of a running job and checks that the run still ends without
 * an error, with the change noted in job.sourceChanged. The change is made from the receiver's
 * callback, so it falls between two steps of the writer and needs no second thread.
 * WarnIfSourceChanged is called after the run, since it goes by what the writer noted, and the
 * fake host records the box it shows.
 */
#include "SourceWatch.h"

#include "EngineTestUtil.h"
#include "Planning.h"
#include "SliceWriter.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

namespace parvex {
namespace {

using test::RecordingTarget;

struct ChangeCase {
    const char* label;
    // Called at the first chunk of the second slice, with the source's path.
    std::function<void(const std::string&)> meanwhile;
    // Whether the run must note a change, and so also whether one warning box must appear.
    bool changed;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.label;
}

class SourceChange : public ::testing::TestWithParam<ChangeCase> {};

// The writer notes a source that changed under it; the run itself is not stopped.
TEST_P(SourceChange, IsNotedByTheWriter) {
    test::TempDir dir;
    test::WriteFile(dir / "src", test::PatternBytes(3000));
    // An old modification time, so that a rewrite within the same tick of the clock shows.
    std::filesystem::last_write_time(test::FsPath(dir / "src"),
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(24 * 365 * 10));
    SliceJob job;
    RecordingTarget receiver;
    test::FillJob(job, dir / "src", 3000, dir / "p", dir / "p.bat", &receiver);
    job.mode = jmCount;
    job.sliceCount = 3;
    PlanTargets(job);
    receiver.onMessage = [&](const RecordingTarget::Message& m) {
        // Only a slice's opening message has a wParam above 0, so the change is made once, after
        // the first 1000 bytes are copied and with the third slice still to come.
        if (m.fileName == dir / "p.002" && m.wParam > 0) GetParam().meanwhile(dir / "src");
    };
    test::FakeHost host;
    bool cancel = false;
    ASSERT_EQ(test::CaughtText([&] { WriteSlices(job, &cancel, host); }), "");
    EXPECT_EQ(job.sourceChanged, GetParam().changed);
    WarnIfSourceChanged(job, host);
    // Stops the test on a wrong count, because boxes[0] is read next.
    ASSERT_EQ(host.boxes.size(), GetParam().changed ? 1u : 0u);
    if (GetParam().changed) {
        EXPECT_EQ(host.boxes[0].text, "The source file changed while it was being sliced.");
        EXPECT_EQ(host.boxes[0].caption, "Warning");
    }
}

void Append(const std::string& path) {
    std::ofstream out(test::FsPath(path), std::ios::binary | std::ios::app);
    ASSERT_TRUE(out.write("more", 4).flush());
}

// Opened for reading and writing so that the file isn't truncated. Bytes 2500 to 2503 are replaced
// and the length stays 3000, so the size alone can't give this change away.
void RewriteInPlace(const std::string& path) {
    std::fstream out(test::FsPath(path), std::ios::binary | std::ios::in | std::ios::out);
    ASSERT_TRUE(out.seekp(2500).write("XXXX", 4).flush());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SourceChange,
    ::testing::Values(ChangeCase{"Unchanged", [](const std::string&) {}, false},
                      ChangeCase{"Grows", Append, true},
                      ChangeCase{"RewrittenInPlace", RewriteInPlace, true},
                      ChangeCase{"Shrinks",
                                 [](const std::string& p) {
                                     // The third slice, planned for bytes 2000 to 2999, finds only
                                     // 500 of them.
                                     std::filesystem::resize_file(test::FsPath(p), 2500);
                                 },
                                 true}),
    [](const auto& info) { return std::string(info.param.label); });

// A file that reports no size and has content (as in /proc): its slices would be empty.
TEST(SourceChangeTest, BytesBeyondTheStatedSizeCount) {
    // Elsewhere the file may be missing or report a real size, and then the case can't be shown.
    struct stat st {};
    if (::stat("/proc/version", &st) != 0 || st.st_size != 0)
        GTEST_SKIP() << "/proc/version is not a file of size 0 with content here";
    test::TempDir dir;
    SliceJob job;
    // The stated size of 0 is what the planner sees, so both slices are planned empty although the
    // file has bytes to read.
    test::FillJob(job, "/proc/version", 0, dir / "p", dir / "p.bat", nullptr);
    job.mode = jmCount;
    job.sliceCount = 2;
    PlanTargets(job);
    test::FakeHost host;
    bool cancel = false;
    ASSERT_EQ(test::CaughtText([&] { WriteSlices(job, &cancel, host); }), "");
    EXPECT_TRUE(job.sourceChanged);
}

} // namespace
} // namespace parvex
