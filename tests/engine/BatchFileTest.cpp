/*
 * Checks the cmd script that joins slices back into their source, byte for byte against text
 * spelled out here. Script drives BatchFile directly over a list of names chosen for the case;
 * other tests run a whole job, where FillJob and the count or byte range come first, then the
 * planning, then WriteSlices. Header and kTail hold what the plain ASCII scripts share, so the
 * tables spell out only the copy commands between them. Further tests cover the switch to UTF-8
 * and the names that are refused before anything is written.
 */
#include "BatchFile.h"

#include "EngineTestUtil.h"
#include "FileStream.h"
#include "Planning.h"
#include "SliceWriter.h"
#include "SysUtils.h"

#include "ParamName.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>

namespace parvex {
namespace {

using test::TempDir;

// Follows the last copy command. A finished join jumps over the :prompt message to :end, while the
// header's check for an existing file lands on it. No newline follows pause, and the comparisons
// are exact, so one added there would fail them.
const std::string kTail = "goto end\n:prompt\necho .\n@echo File already exists, can't concatenate "
                          "slices!\necho .\n:end\n\nrem Concatenation complete.\npause";

// The name goes in as it stands, so a caller passes it with its percent signs already doubled.
std::string Header(const std::string& s) {
    return "@echo off\nif exist \"" + s + "\" goto prompt\necho on\n";
}

// Writes a script for slices with the given file names through BatchFile alone.
std::string Script(const TempDir& dir, const std::string& source,
                   const std::vector<std::string>& names) {
    // Only names matter here: the slice files are never created, and the script is expected to
    // hold their names without the folder.
    SliceTarget* head = nullptr;
    for (const auto& n : names)
        AppendTarget(head, dir / n, 0, 1);
    {
        // The inner block ends the batch and its stream before the file is read back.
        FileStream out = FileStream::Create(dir / "s.bat");
        BatchFile batch(out, source);
        batch.WriteHeader();
        // The second argument says whether another slice follows. The writer needs it to choose
        // between a plus sign, a new command and the closing target name.
        for (SliceTarget* t = head; t; t = t->next)
            batch.WriteEntry(*t, t->next != nullptr);
        batch.WriteTail();
        out.Close();
    }
    FreeTargets(head);
    return test::ReadFile(dir / "s.bat");
}

// Takes the whole way through planning and WriteSlices. The job is given full paths, yet the
// script must hold bare names, so that it works in whatever folder the slices are moved to.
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

// Slice names, the script's copy commands for them, and the source's name as the script's
// header and commands spell it (percent signs doubled).
struct ScriptCase {
    // Becomes the test's name through PrintTo and PrintedName, so it must be unique within the
    // table.
    std::string label;
    std::string source;
    // Raw names, before percent signs are doubled; Script puts the folder in front.
    std::vector<std::string> names;
    std::string spelledSource;
    std::string commands;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScriptCase.
void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.label;
}

// The worked split example: eight 46-character names; the seventh would pass the 256
// characters of the first command, which the second continues by appending.
ScriptCase SplitExample() {
    std::vector<std::string> names;
    // Nine places, so that the index equals the slice number; entry 0 stays unused.
    std::string entries[9];
    for (int i = 1; i <= 8; ++i) {
        names.push_back(std::string(40, 'n') + ".00" + std::to_string(i));
        entries[i] = "\"" + names.back() + "\" /b ";
    }
    // Each entry is 50 characters: a name of 44, two quotes and " /b ". Only entries count towards
    // the limit, not "copy " or the plus signs: five make 250, so a sixth still joins, and its 300
    // closes the command.
    std::string line1 = "copy ";
    for (int i = 1; i <= 5; ++i)
        line1 += entries[i] + "+ ";
    // A command closed early has two spaces before the target, one from the entry and one from the
    // closing text. The last command has only the entry's own.
    line1 += entries[6] + " \"x.bin\" /b";
    // Guards the example's own arithmetic: 5 for "copy ", five times 52 for entries with their
    // plus signs, 50 for the sixth entry and 11 for the target.
    EXPECT_EQ(line1.size(), 326u);
    // Naming x.bin first as a source keeps what the first command joined. The count starts afresh
    // here: carried on from 300, it would close this command after the seventh entry too.
    std::string line2 = "copy \"x.bin\" + /b " + entries[7] + "+ " + entries[8] + "\"x.bin\" /b";
    return {"SplitExampleContinuesWithAnAppendingCommand", "x.bin", names, "x.bin",
            line1 + "\n" + line2 + "\n"};
}

class BatchScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(BatchScript, WritesTheCommandsByteForByte) {
    TempDir dir;
    const ScriptCase& c = GetParam();
    EXPECT_EQ(Script(dir, c.source, c.names), Header(c.spelledSource) + c.commands + kTail);
}

// In the limit case the entries add up to 11 + 256 = 267, but nothing follows the second one, so
// no further command is opened. The /b switches matter because copy otherwise joins files as text
// and stops at a Ctrl-Z byte.
INSTANTIATE_TEST_SUITE_P(
    Table, BatchScript,
    ::testing::Values(ScriptCase{"TwoTargetsMakeOneCommand",
                                 "x.iso",
                                 {"x.001", "x.002"},
                                 "x.iso",
                                 "copy \"x.001\" /b + \"x.002\" /b \"x.iso\" /b\n"},
                      SplitExample(),
                      ScriptCase{"TotalReachingTheLimitAtTheLastEntryNeedsNoContinuation",
                                 "s",
                                 {"a.001", std::string(250, 'z')},
                                 "s",
                                 "copy \"a.001\" /b + \"" + std::string(250, 'z') +
                                     "\" /b \"s\" /b\n"},
                      ScriptCase{"PercentSignsAreDoubledInEveryName",
                                 "100%done.txt",
                                 {"a%b.001", "a%b.002"},
                                 "100%%done.txt",
                                 "copy \"a%%b.001\" /b + \"a%%b.002\" /b \"100%%done.txt\" /b\n"},
                      ScriptCase{"NameWithoutExtensionGivesTheNameAlone",
                                 "s",
                                 {"plain", "b.002"},
                                 "s",
                                 "copy \"plain\" /b + \"b.002\" /b \"s\" /b\n"}),
    test::PrintedName());

struct BoundaryCase {
    std::size_t firstNameLength; // an entry is the name plus 6 characters
    // True when the second slice still fits in the first command.
    bool plusFollows;
};

void PrintTo(const BoundaryCase& c, std::ostream* os) {
    *os << "first name of " << c.firstNameLength;
}

class BatchBoundary : public ::testing::TestWithParam<BoundaryCase> {};

// Uses two slices, so that the first entry alone decides whether a second command is needed.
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

// With the 6 added characters the entries are 255, 256 and 257 long: the first stays below the
// limit, the second meets it exactly and the third passes it.
INSTANTIATE_TEST_SUITE_P(Table, BatchBoundary,
                         ::testing::Values(BoundaryCase{249, true}, BoundaryCase{250, false},
                                           BoundaryCase{251, false}),
                         test::PrintedName());

// A job cancelled from the start still returns normally and leaves a complete script. Its copy
// line has no entries, only the target, and the first slice is never created.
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
    // A hex escape takes in every hex digit after it. These end where they should because the next
    // letters, o and i, are not hex digits; before a letter from a to f the literal would have to
    // be split.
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
    // The old code page is saved before chcp 65001 replaces it, and the switch comes before the
    // first line that holds a name. The restore stands after :end, so both the finished join and
    // the prompt path run it. It carries its own @ because echo is on again by then.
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

// The list grows from step to step, so the order of the checks matters: once p\xc3\xa9.004 is in
// it, the answer is true for any source name. The folder in p.003's path does not count, since the
// script holds names without folders.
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
#ifdef _WIN32
    // No Windows file name holds any of these characters, so no source can; a slice name
    // with one is refused by the system's own name check before the batch file's.
    if (GetParam() == '\\' || GetParam() == ':')
        GTEST_SKIP() << "a separator or a drive's colon on Windows, not a name's character";
    const std::string refusal = "cannot be a file name on Windows";
    const std::initializer_list<bool> where = {false};
#else
    // Elsewhere these characters are legal in file names, so the source can really be made and the
    // refusal has to come from the batch file's own check.
    const std::string refusal = "can't be used in the batch file";
    const std::initializer_list<bool> where = {true, false};
#endif
    // Each round has a fresh folder, so a file left by the first cannot affect the checks of the
    // second.
    for (bool inSource : where) {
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
        // Only part of the message is looked for, because the rest varies with the name and the
        // character.
        std::string text = test::CaughtText([&] { WriteSlices(job, &cancel, host); });
        EXPECT_NE(text.find(refusal), std::string::npos) << text;
        for (SliceTarget* t = job.targets; t; t = t->next)
            EXPECT_FALSE(test::Exists(t->fileName));
        EXPECT_FALSE(test::Exists(job.batchPath));
    }
}

// Punctuation all turns into '_' in a test name, but GoogleTest prints a char with its code, such
// as 42 for '*', which keeps the names distinct.
INSTANTIATE_TEST_SUITE_P(Table, RefusedBatchName,
                         ::testing::Values('"', '*', '?', '<', '>', '|', ':', '\\', '\x01', '\t',
                                           '\x1f'),
                         test::PrintedName());

// The characters refused above for two slices pass here, where nothing has to be joined. The range
// counts from 0 and includes both ends, so 2 to 5 gives "2345", and the slice takes its name as
// given, without a number.
TEST(BatchName, SingleSliceMayHoldAnyCharacter) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows file names hold none of the characters the batch file refuses";
#endif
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
