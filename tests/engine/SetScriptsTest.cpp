/*
 * Checks that the names in a join script can be read back from its text. The batch tests write a
 * script with BatchFile, change it where the case says so and pass it to ReadBatchFileNames; the
 * shell tests pair WriteShellScript with ReadShellTarget. Text without a usable line must give an
 * empty target and no slices, or nullopt for the shell reader.
 */
#include "SetScripts.h"

#include "BatchFile.h"
#include "FileStream.h"
#include "JoinTestUtil.h"

#include <gtest/gtest.h>
#include <ostream>

namespace parvex {
namespace {

using test::TempDir;

struct BatchCase {
    const char* label;
    std::string sourceName;
    std::string sliceBase; // slice names are this plus .001, .002, ...
    int slices;
    // How the script was changed after it was written: "" none, "chcp" a code page switch
    // around the copy lines, "crlf" Windows line ends.
    std::string change;
};

void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.label;
}

// The search goes on behind the inserted text. Without that, turning LF into CRLF would find the
// LF it had just written and not end. from must not be empty, since an empty string matches at
// every position.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

std::string WrittenBatchFile(const TempDir& dir, const BatchCase& c) {
    SliceTarget* head = nullptr;
    // The targets carry full paths, while the test expects bare slice names back. Offset and
    // length are 0 because only the names matter here.
    for (int n = 1; n <= c.slices; ++n)
        AppendTarget(head, NumberedSliceName(dir / c.sliceBase, n), 0, 0);
    {
        FileStream stream = FileStream::Create(dir / "p.bat");
        BatchFile batch(stream, c.sourceName);
        batch.WriteHeader();
        // Entries go between header and tail, and the flag tells the writer whether another slice
        // follows. The list must outlive this loop, so it is freed after the block.
        for (SliceTarget* t = head; t; t = t->next)
            batch.WriteEntry(*t, t->next != nullptr);
        batch.WriteTail();
        // Closed before the file is read back below, so that the text is complete.
        stream.Close();
    }
    FreeTargets(head);
    std::string text = test::ReadFile(dir / "p.bat");
    // The patterns hold bare LF, so this edit needs the text as the writer left it.
    if (c.change == "chcp")
        text = Replace(Replace(text, "@echo off\n", "@echo off\nchcp 65001 >nul\n"), "\npause",
                       "\nchcp 437 >nul\npause");
    if (c.change == "crlf") text = Replace(text, "\n", "\r\n");
    return text;
}

class BatchNames : public ::testing::TestWithParam<BatchCase> {};

// The target and the slices come back from the script the slicer writes, long scripts with
// continuation commands included.
TEST_P(BatchNames, ReadsTheTargetAndTheSlicesBack) {
    TempDir dir;
    const BatchCase& c = GetParam();
    BatchFileNames names = ReadBatchFileNames(WrittenBatchFile(dir, c));
    EXPECT_EQ(names.target, c.sourceName);
    // Stops the test on a wrong count, as the loop below would index past the end.
    ASSERT_EQ(names.slices.size(), static_cast<std::size_t>(c.slices));
    for (int n = 1; n <= c.slices; ++n)
        EXPECT_EQ(names.slices[n - 1], NumberedSliceName(c.sliceBase, n));
}

// 40 characters and a suffix such as .001 make slice names of 44 characters.
const std::string kLongBase(44 - 4, 'x');

// In ContinuationSourceLikeSlice the source has the same name as the first slice, so the reader
// must tell them apart by their place in the script.
INSTANTIATE_TEST_SUITE_P(
    Table, BatchNames,
    ::testing::Values(BatchCase{"TwoSlices", "report.pdf", "rep", 2, ""},
                      BatchCase{"PercentSigns", "100% sure %PATH%.bin", "50%off", 3, ""},
                      BatchCase{"ContinuationLines", "src.bin", kLongBase, 23, ""},
                      BatchCase{"ContinuationSourceLikeSlice", "p.001", "p", 40, ""},
                      BatchCase{"CodePageLines", "caf\xc3\xa9.bin", "p", 3, "chcp"},
                      BatchCase{"WindowsLineEnds", "src.bin", kLongBase, 12, "crlf"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(BatchNames, ScriptWithoutItsLinesNamesNothing) {
    BatchFileNames names = ReadBatchFileNames("@echo off\r\nrem nothing here\r\n");
    EXPECT_EQ(names.target, "");
    EXPECT_TRUE(names.slices.empty());
}

class ShellTarget : public ::testing::TestWithParam<std::string> {};

// Every byte a name can hold comes back exactly from the script's quoting.
TEST_P(ShellTarget, ReadsTheQuotedNameBack) {
    TempDir dir;
    test::WriteShellScript(dir / "p", GetParam());
    EXPECT_EQ(ReadShellTarget(test::ReadFile(dir / "p.sh")), GetParam());
}

// A quoted name may hold an LF, so the value can run over two lines of the script.
INSTANTIATE_TEST_SUITE_P(Names, ShellTarget,
                         ::testing::Values("plain.bin", "it's.bin", "''", "end'", "new\nline",
                                           "$HOME `id` \\ \"q\" *", "-leading dash",
                                           "caf\xc3\xa9 \t tab"));

struct BadScript {
    const char* label;
    std::string text;
};

void PrintTo(const BadScript& c, std::ostream* os) {
    *os << c.label;
}

class ShellTargetMissing : public ::testing::TestWithParam<BadScript> {};

TEST_P(ShellTargetMissing, NamesNothing) {
    EXPECT_EQ(ReadShellTarget(GetParam().text), std::nullopt);
}

// Only a complete quoted value that fills a line starting with target= counts.
INSTANTIATE_TEST_SUITE_P(Table, ShellTargetMissing,
                         ::testing::Values(BadScript{"NoTargetLine", "#!/bin/sh\necho hi\n"},
                                           BadScript{"Unquoted", "target=plain.bin\n"},
                                           BadScript{"Unterminated", "target='open\n"},
                                           BadScript{"MoreAfterTheQuote", "target='a' b\n"},
                                           BadScript{"NotAtALineStart", "# target='a'\n"}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace parvex
