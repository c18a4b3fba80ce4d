/*
 * Holds the engine's checksum output against the real sha256sum tool: single lines for awkward
 * file names, then the whole file a slicing run writes. The layout tests share a fixture whose
 * Slice() writes the source, plans the job and runs it with the checksum option on. Slice() has to
 * come first, because SliceNames() reads the targets that planning puts in the job. The tests then
 * compare p.sha256 with the tool's output, or let the tool check it in a second folder.
 */
#include "ChecksumFile.h"

#include "EngineTestUtil.h"
#include "Planning.h"
#include "ScriptRunner.h"
#include "SliceWriter.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace parvex {
namespace {

using test::MiB;
using test::ReadFile;
using test::RunScript;
using test::TempDir;
using test::WriteFile;

struct SumsNameCase {
    const char* label;
    std::string name;
};

class ChecksumLineTable : public ::testing::TestWithParam<SumsNameCase> {};

// Byte for byte what sha256sum prints for the same file, escapes included.
TEST_P(ChecksumLineTable, IsWhatSha256sumWrites) {
    SKIP_WITHOUT_POSIX_TOOLS();
    TempDir dir;
    const std::string bytes = test::PatternBytes(1000);
    WriteFile(dir / GetParam().name, bytes);
    // The tool runs inside the folder and prints the bare name, while ChecksumLine gets the full
    // path and has to drop the folder. The "--" keeps the name -c from being taken as an option.
    test::ScriptResult r = RunScript({"sha256sum", "--", GetParam().name}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ChecksumLine(Sha256::Of(bytes.data(), bytes.size()), dir / GetParam().name), r.out);
}

// The case All is a backslash, a line feed, a carriage return, then a backslash before a plain n.
// That last pair must come out as an escaped backslash and n, so that it differs from the escape
// for a line feed.
INSTANTIATE_TEST_SUITE_P(Table, ChecksumLineTable,
                         ::testing::Values(SumsNameCase{"Plain", "part.001"},
                                           SumsNameCase{"Spaces", " two  spaces "},
                                           SumsNameCase{"Backslash", "back\\slash"},
                                           SumsNameCase{"Newline", "line\nbreak"},
                                           SumsNameCase{"CarriageReturn", "carriage\rreturn"},
                                           SumsNameCase{"All", "\\\n\r\\n"},
                                           SumsNameCase{"Utf8", "Grüße-日本語"},
                                           SumsNameCase{"LeadingDash", "-c"},
                                           SumsNameCase{"Quotes", "it's \"x\" $y `z`"}),
                         [](const auto& info) { return std::string(info.param.label); });

struct LayoutCase {
    const char* label;
    CopyPath path;
    std::int64_t sourceSize;
    std::int64_t sliceSize;
};

class ChecksumFileOfAJob : public ::testing::TestWithParam<LayoutCase> {
  protected:
    TempDir dir;
    SliceJob job;
    test::FakeHost host;
    bool cancel = false;
    std::string data;

    void Slice() {
        const LayoutCase& c = GetParam();
        data = test::PatternBytes(static_cast<std::size_t>(c.sourceSize));
        WriteFile(dir / "src.bin", data);
        test::FillJob(job, dir / "src.bin", c.sourceSize, dir / "p", dir / "p.bat", nullptr);
        job.mode = jmMaxSize;
        // The last slice takes what is left: 100000 bytes at 999 give 100 full slices and one of
        // 100, and 2 MiB + 5 at MiB + 1 gives two full slices and one of 3.
        job.sliceSize = c.sliceSize;
        PlanTargets(job);
        WriteOptions options;
        options.copyPath = c.path;
        options.checksumFile = true;
        ASSERT_EQ(test::CaughtText([&] { WriteSlices(job, &cancel, host, options); }), "");
    }
    // Names without their folder, in slice order; a name with no slash is kept whole, since npos +
    // 1 is 0. The order matters to both callers: it sets the order of the tool's lines and of the
    // joined bytes.
    std::vector<std::string> SliceNames() const {
        std::vector<std::string> names;
        for (const SliceTarget* t = job.targets; t; t = t->next)
            names.push_back(t->fileName.substr(t->fileName.rfind('/') + 1));
        return names;
    }
};

// Chunk edges: a slice of exactly one buffer, one byte more, a short last slice.
TEST_P(ChecksumFileOfAJob, HoldsWhatSha256sumSaysOfTheSlicesAndTheSource) {
    SKIP_WITHOUT_POSIX_TOOLS();
    Slice();
    std::vector<std::string> argv{"sha256sum", "--"};
    for (const std::string& name : SliceNames())
        argv.push_back(name);
    argv.push_back("src.bin");
    test::ScriptResult r = RunScript(argv, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "p.sha256"), r.out);
    EXPECT_EQ(job.createdExtras, std::vector<std::string>{dir / "p.sha256"});
}

// The receiver's view: the slices check before the join, everything after it.
TEST_P(ChecksumFileOfAJob, ChecksBeforeAndAfterAJoinElsewhere) {
    SKIP_WITHOUT_POSIX_TOOLS();
    Slice();
    std::filesystem::create_directory(dir / "there");
    std::string joined;
    for (const std::string& name : SliceNames()) {
        std::filesystem::copy_file(dir / name, dir / ("there/" + name));
        joined += ReadFile(dir / name);
    }
    std::filesystem::copy_file(dir / "p.sha256", dir / "there/p.sha256");
    // The source is not in this folder yet, so its line would fail the check without
    // --ignore-missing.
    test::ScriptResult before =
        RunScript({"sha256sum", "-c", "--ignore-missing", "p.sha256"}, dir / "there");
    EXPECT_EQ(before.exitCode, 0) << before.out << before.err;
    WriteFile(dir / "there/src.bin", joined);
    test::ScriptResult after = RunScript({"sha256sum", "-c", "p.sha256"}, dir / "there");
    EXPECT_EQ(after.exitCode, 0) << after.out << after.err;
    // The tool reports in the order of the list, so the source, rebuilt from the slices, has to be
    // the last line.
    EXPECT_TRUE(after.out.ends_with("src.bin: OK\n")) << after.out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChecksumFileOfAJob,
    ::testing::Values(LayoutCase{"KernelOneBuffer", CopyPath::Auto, 3 * MiB, MiB},
                      LayoutCase{"ReadWriteOneBuffer", CopyPath::ReadWrite, 3 * MiB, MiB},
                      LayoutCase{"OneByteMore", CopyPath::Auto, 2 * MiB + 5, MiB + 1},
                      LayoutCase{"ManySmall", CopyPath::Auto, 100000, 999},
                      LayoutCase{"TwoSlicesOfManyBuffers", CopyPath::Auto, 9 * MiB + 3, 5 * MiB}),
    [](const auto& info) { return std::string(info.param.label); });

// Digests are paired with paths by position, and the folder /x is dropped from the names.
TEST(ChecksumFileText, SourceLineComesLast) {
    const Sha256::Digest a = Sha256::Of("a", 1), b = Sha256::Of("b", 1), ab = Sha256::Of("ab", 2);
    EXPECT_EQ(ChecksumFileText({"/x/p.001", "/x/p.002"}, {a, b}, "src", ab),
              Sha256::Hex(a) + "  p.001\n" + Sha256::Hex(b) + "  p.002\n" + Sha256::Hex(ab) +
                  "  src\n");
}

} // namespace
} // namespace parvex
