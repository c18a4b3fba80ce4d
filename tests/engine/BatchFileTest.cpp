#include "BatchFile.h"

#include "EngineTestUtil.h"
#include "FileStream.h"
#include "Planning.h"
#include "SliceWriter.h"
#include "SysUtils.h"

#include "ParamName.h"

#include <gtest/gtest.h>
#include <ostream>

namespace parvex {
namespace {

using test::TempDir;

const std::string kTail = "goto end\n:prompt\necho .\n@echo File already exists, can't concatenate "
                          "slices!\necho .\n:end\n\nrem Concatenation complete.\npause";

std::string Header(const std::string& s) {
    return "@echo off\nif exist \"" + s + "\" goto prompt\necho on\n";
}

// Writes a script for slices with the given file names through BatchFile alone.
std::string Script(const TempDir& dir, const std::string& source,
                   const std::vector<std::string>& names) {
    SliceTarget* head = nullptr;
    for (const auto& n : names)
        AppendTarget(head, dir / n, 0, 1);
    {
        FileStream out = FileStream::Create(dir / "s.bat");
        BatchFile batch(out, source);
        batch.WriteHeader();
        for (SliceTarget* t = head; t; t = t->next)
            batch.WriteEntry(*t, t->next != nullptr);
        batch.WriteTail();
        out.Close();
    }
    FreeTargets(head);
    return test::ReadFile(dir / "s.bat");
}

TEST(BatchFile, WorkedExampleByteForByte) {
    TempDir dir;
    test::WriteFile(dir / "report.pdf", test::PatternBytes(30));
    SliceJob job;
    test::FillJob(job, dir / "report.pdf", 30, dir / "rep", dir / "rep.bat", nullptr);
    job.mode = jmCount;
    job.sliceCount = 3;
    PlanByCount(job);
    test::FakeHost host;
    bool cancel = false;
    WriteSlices(job, &cancel, host);
    EXPECT_EQ(test::ReadFile(dir / "rep.bat"),
              Header("report.pdf") +
                  "copy \"rep.001\" /b + \"rep.002\" /b + \"rep.003\" /b \"report.pdf\" /b\n" +
                  kTail);
}

TEST(BatchFile, TwoTargetsMakeOneCommand) {
    TempDir dir;
    EXPECT_EQ(Script(dir, "x.iso", {"x.001", "x.002"}),
              Header("x.iso") + "copy \"x.001\" /b + \"x.002\" /b \"x.iso\" /b\n" + kTail);
}

TEST(BatchFile, SplitExampleContinuesWithAnAppendingCommand) {
    TempDir dir;
    std::vector<std::string> names;
    for (int i = 1; i <= 8; ++i)
        names.push_back(std::string(40, 'n') + ".00" + std::to_string(i));
    std::string entries[9];
    for (int i = 1; i <= 8; ++i)
        entries[i] = "\"" + names[i - 1] + "\" /b ";
    std::string line1 = "copy ";
    for (int i = 1; i <= 5; ++i)
        line1 += entries[i] + "+ ";
    line1 += entries[6] + " \"x.bin\" /b";
    EXPECT_EQ(line1.size(), 326u);
    std::string line2 = "copy \"x.bin\" + /b " + entries[7] + "+ " + entries[8] + "\"x.bin\" /b";
    EXPECT_EQ(Script(dir, "x.bin", names), Header("x.bin") + line1 + "\n" + line2 + "\n" + kTail);
}

struct BoundaryCase {
    std::size_t firstNameLength; // an entry is the name plus 6 characters
    bool plusFollows;
};

void PrintTo(const BoundaryCase& c, std::ostream* os) {
    *os << "first name of " << c.firstNameLength;
}

class BatchBoundary : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(BatchBoundary, TotalOf256EndsTheCommand) {
    TempDir dir;
    std::string first(GetParam().firstNameLength, 'a');
    std::string script = Script(dir, "s", {first, "b.002"});
    std::string entry1 = "\"" + first + "\" /b ";
    std::string expected =
        GetParam().plusFollows
            ? "copy " + entry1 + "+ \"b.002\" /b \"s\" /b\n"
            : "copy " + entry1 + " \"s\" /b\ncopy \"s\" + /b \"b.002\" /b \"s\" /b\n";
    EXPECT_EQ(script, Header("s") + expected + kTail);
}

INSTANTIATE_TEST_SUITE_P(Table, BatchBoundary,
                         ::testing::Values(BoundaryCase{249, true}, BoundaryCase{250, false},
                                           BoundaryCase{251, false}),
                         test::PrintedName());

TEST(BatchFile, TotalReachingTheLimitAtTheLastEntryNeedsNoContinuation) {
    TempDir dir;
    std::string last(250, 'z');
    EXPECT_EQ(Script(dir, "s", {"a.001", last}),
              Header("s") + "copy \"a.001\" /b + \"" + last + "\" /b \"s\" /b\n" + kTail);
}

TEST(BatchFile, PercentSignsAreDoubledInEveryName) {
    TempDir dir;
    EXPECT_EQ(Script(dir, "100%done.txt", {"a%b.001", "a%b.002"}),
              "@echo off\nif exist \"100%%done.txt\" goto prompt\necho on\n"
              "copy \"a%%b.001\" /b + \"a%%b.002\" /b \"100%%done.txt\" /b\n" +
                  kTail);
}

TEST(BatchFile, NameWithoutExtensionGivesTheNameAlone) {
    TempDir dir;
    EXPECT_EQ(Script(dir, "s", {"plain", "b.002"}),
              Header("s") + "copy \"plain\" /b + \"b.002\" /b \"s\" /b\n" + kTail);
}

TEST(BatchFile, CancelBeforeTheFirstSliceLeavesAnEmptyCopyLine) {
    TempDir dir;
    test::WriteFile(dir / "src", "0123456789");
    SliceJob job;
    test::FillJob(job, dir / "src", 10, dir / "p", dir / "p.bat", nullptr);
    job.sliceCount = 2;
    PlanByCount(job);
    test::FakeHost host;
    bool cancel = true;
    WriteSlices(job, &cancel, host);
    EXPECT_EQ(test::ReadFile(dir / "p.bat"), Header("src") + "copy \"src\" /b\n" + kTail);
    EXPECT_FALSE(test::Exists(dir / "p.001"));
}

// cmd reads the script in the console's code page: names beyond ASCII are written in UTF-8
// after a switch to code page 65001, and the user's code page comes back before pause.
TEST(BatchFile, NamesBeyondAsciiSwitchTheCodePageToUtf8) {
    TempDir dir;
    const std::string source = "vid\xc3\xa9o.mkv"; // vidéo.mkv
    const std::string slice = "t\xc3\xabil";       // tëil
    test::WriteFile(dir / source, "0123456789");
    SliceJob job;
    test::FillJob(job, dir / source, 10, dir / slice, dir / (slice + ".bat"), nullptr);
    job.mode = jmCount;
    job.sliceCount = 2;
    PlanByCount(job);
    test::FakeHost host;
    bool cancel = false;
    WriteSlices(job, &cancel, host);
    EXPECT_EQ(
        test::ReadFile(dir / (slice + ".bat")),
        "@echo off\n"
        "for /f \"tokens=2 delims=:.\" %%c in ('chcp') do set \"parvexcp=%%c\"\n"
        "chcp 65001 >nul\n"
        "if exist \"" +
            source +
            "\" goto prompt\necho on\n"
            "copy \"" +
            slice + ".001\" /b + \"" + slice + ".002\" /b \"" + source +
            "\" /b\n"
            "goto end\n:prompt\necho .\n@echo File already exists, can't concatenate slices!\n"
            "echo .\n:end\n\nrem Concatenation complete.\n@chcp %parvexcp% >nul\npause");
}

TEST(BatchFile, OneNameBeyondAsciiIsEnough) {
    SliceTarget* head = nullptr;
    AppendTarget(head, "/x/p.001", 0, 1);
    AppendTarget(head, "/x/p.002", 0, 1);
    EXPECT_FALSE(ScriptNeedsUtf8("report.pdf", head));
    EXPECT_TRUE(ScriptNeedsUtf8("\xe6\x97\xa5\xe6\x9c\xac.txt", head)); // 日本.txt
    AppendTarget(head, "/x/\xc3\xa9/p.003", 0, 1); // only the folder is not ASCII
    EXPECT_FALSE(ScriptNeedsUtf8("report.pdf", head));
    AppendTarget(head, "/x/p\xc3\xa9.004", 0, 1);
    EXPECT_TRUE(ScriptNeedsUtf8("report.pdf", head));
    FreeTargets(head);
}

class RefusedBatchName : public ::testing::TestWithParam<char> {};

// A name the script cannot quote safely is refused before any file is written.
TEST_P(RefusedBatchName, InSourceOrSliceName) {
    std::string bad = std::string("a") + GetParam() + "b";
    for (bool inSource : {true, false}) {
        TempDir dir;
        std::string source = inSource ? dir / bad : dir / "src";
        std::string slice = inSource ? dir / "p" : dir / bad;
        test::WriteFile(source, "0123456789");
        SliceJob job;
        test::FillJob(job, source, 10, slice, ChangeFileExt(slice, ".bat"), nullptr);
        job.sliceCount = 2;
        PlanByCount(job);
        test::FakeHost host;
        bool cancel = false;
        std::string text = test::CaughtText([&] { WriteSlices(job, &cancel, host); });
        EXPECT_NE(text.find("can't be used in the batch file"), std::string::npos) << text;
        for (SliceTarget* t = job.targets; t; t = t->next)
            EXPECT_FALSE(test::Exists(t->fileName));
        EXPECT_FALSE(test::Exists(job.batchPath));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedBatchName,
                         ::testing::Values('"', '*', '?', '<', '>', '|', ':', '\\', '\x01', '\t',
                                           '\x1f'),
                         test::PrintedName());

TEST(BatchName, SingleSliceMayHoldAnyCharacter) {
    TempDir dir;
    test::WriteFile(dir / "s*rc", "0123456789");
    SliceJob job;
    test::FillJob(job, dir / "s*rc", 10, dir / "o?ne", dir / "o?ne.bat", nullptr);
    job.firstByte = 2;
    job.lastByte = 5;
    PlanTargets(job);
    test::FakeHost host;
    bool cancel = false;
    WriteSlices(job, &cancel, host);
    EXPECT_EQ(test::ReadFile(dir / "o?ne"), "2345");
}

} // namespace
} // namespace parvex
