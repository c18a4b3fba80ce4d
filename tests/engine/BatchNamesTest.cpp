/*
 * Checks which source and slice names a job with a batch file accepts, given that Windows must be
 * able to rebuild the source under its exact name. RunJob makes the source, plans and runs the
 * job, and returns the refusal text with a listing of the folder taken just before the writing.
 * The refusal tests compare that listing with a later one to show that nothing was created. The
 * last two tables call the name checks directly, without touching the disk.
 */
#include "BatchNames.h"

#include "EngineTestUtil.h"
#include "PathStyle.h"
#include "Planning.h"
#include "SliceWriter.h"
#include "SysUtils.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <utility>

namespace parvex {
namespace {

using test::TempDir;

// Every entry below folder, folders included, relative to it.
std::set<std::string> Tree(const std::string& folder) {
#ifdef _WIN32
    // The long-path form, so that the folders of a path beyond 260 characters can be listed.
    const std::string root = "\\\\?\\" + folder;
#else
    const std::string root = folder;
#endif
    // The root is cut off together with one separator, so folder must come without a trailing one,
    // as TempDir gives it.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(test::FsPath(root)))
        names.insert(test::Utf8Text(e.path()).substr(root.size() + 1));
    return names;
}

// A slice name in dir whose whole path is exactly length bytes; its folders are made.
std::string SliceNameOfLength(const TempDir& dir, std::size_t length) {
    // File systems commonly limit a single name to 255 bytes, so the length is spread over nested
    // folders with names of at most 200. The subtractions are unsigned: length must exceed the
    // folder's own path by at least four.
    std::string path = dir.path();
    // For a folder path of 23 bytes and a length of 515, two rounds of 201 bring the path to 425.
    // The 90 bytes left end the loop, and the last folder gets 87 of them.
    while (length - path.size() > 2 + 201) {
        path += "/" + std::string(std::min<std::size_t>(200, length - path.size() - 4), 'd');
        std::filesystem::create_directory(path);
    }
    // The 3 leaves room for two slashes and the final p: 425 + 1 + 87 + 2 = 515.
    std::string last(length - path.size() - 3, 'e');
    path += "/" + last;
    std::filesystem::create_directory(path);
    return path + "/p";
}

struct Outcome {
    std::string text; // the refusal, "" when the job ran
    // Handed back because an '@' path depends on the temporary folder's own length, so a test
    // cannot write it down beforehand.
    std::string slicePath;
    std::set<std::string> before; // the test's folder before the job, the source written
};

// Writes a job of count slices; names are relative to dir, a leading '@' makes the slice
// name one of that many bytes.
Outcome RunJob(const TempDir& dir, const std::string& source, const std::string& slice, int count) {
    // Some sources lie in a subfolder such as in/, which has to exist before the file is written.
    std::filesystem::create_directories(ExtractFilePath(dir / source));
    test::WriteFile(dir / source, test::PatternBytes(100));
    std::string slicePath =
        slice[0] == '@' ? SliceNameOfLength(dir, std::stoul(slice.substr(1))) : dir / slice;
    SliceJob job;
    // The job gets the batch path already cut at 518, while the expected refusal names the full
    // path. The job therefore has to work out the uncut length from the slice name.
    test::FillJob(job, dir / source, 100, slicePath,
                  CutUtf8(SliceNameBase(slicePath) + ".bat", 518), nullptr);
    job.mode = jmCount;
    job.sliceCount = count;
    PlanTargets(job);
    test::FakeHost host;
    bool cancel = false;
    // Taken after the source and the long folders are made, so that only what WriteSlices adds can
    // make a difference.
    std::set<std::string> before = Tree(dir.path());
    // Braced initialisers run from left to right, so the job has run, and its refusal is caught,
    // before the other two members are filled.
    return {test::CaughtText([&] { WriteSlices(job, &cancel, host); }), slicePath,
            std::move(before)};
}

// The two Windows members may be left out of a row; they are then null, and the same refusal is
// expected on both systems.
struct RefusedCase {
    const char* label;
    const char* source; // relative to the test's folder
    const char* slice;  // relative to it, or '@' and the length of the whole path
    const char* why;    // the refusal; SLICE stands for the slice name's path
    // On Windows: the refusal where it differs (the system's own name check comes first),
    // or why the case cannot arise there.
    const char* windowsWhy = nullptr;
    const char* windowsSkip = nullptr;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.label;
}

class RefusedForTheBatchFile : public ::testing::TestWithParam<RefusedCase> {};

// The script could not rebuild the source under its exact name, so the job is refused
// before any file is written.
TEST_P(RefusedForTheBatchFile, BeforeAnyFileIsWritten) {
    const auto& c = GetParam();
    std::string why = c.why;
#ifdef _WIN32
    if (c.windowsSkip) GTEST_SKIP() << c.windowsSkip;
    if (c.windowsWhy) why = c.windowsWhy;
#endif
    TempDir dir;
    // Three slices, so that the numbers .001 to .003 are taken and a source called P.002 collides
    // with one of them.
    Outcome outcome = RunJob(dir, c.source, c.slice, 3);
    // Only the text about an overlong path holds this placeholder, and it can be filled in only
    // now that the path has been built.
    if (auto at = why.find("SLICE"); at != std::string::npos) why.replace(at, 5, outcome.slicePath);
    EXPECT_EQ(outcome.text, why);
    // The listing includes folders, so one left behind by a refused job would show up as well.
    EXPECT_EQ(Tree(dir.path()), outcome.before);
}
// These macros build the messages by joining adjacent literals, so their arguments must be
// literals too. SLICE inside the quotes of TOO_LONG is plain text and is not expanded.
#define SLICE(name, why)                                                                           \
    ("The slice name \"" name "\" can't be used in the batch file to "                             \
     "reassemble slices:\n" why)
#define SOURCE(name, why)                                                                          \
    ("The source file name \"" name "\" can't be used in the batch file "                          \
     "to reassemble slices:\n" why)
#define DEVICE "Windows keeps that name for a device."
#define WINDOWS_NAME(name, why) ("\"" name "\" cannot be a file name on Windows:\n" why)
#define NOT_UTF16 "Windows names are UTF-16 text: every name reaches the program as valid UTF-8."
#define TOO_LONG                                                                                   \
    "The path of the batch file to reassemble slices would be longer than 518 "                    \
    "characters:\nSLICE.bat"

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedForTheBatchFile,
    ::testing::Values(
        RefusedCase{"DeviceAsSliceName", "src.bin", "con", SLICE("con.001", DEVICE),
                    WINDOWS_NAME("con.001", DEVICE)},
        RefusedCase{"DeviceWithExtensionInAnyCase", "src.bin", "Lpt9.txt",
                    SLICE("Lpt9.001", DEVICE), WINDOWS_NAME("Lpt9.001", DEVICE)},
        RefusedCase{"SerialPortDevice", "src.bin", "COM1", SLICE("COM1.001", DEVICE),
                    WINDOWS_NAME("COM1.001", DEVICE)},
        RefusedCase{"DeviceFollowedBySpaces", "src.bin", "aux  ", SLICE("aux  .001", DEVICE),
                    WINDOWS_NAME("aux  .001", DEVICE)},
        RefusedCase{"DeviceAsSource", "NUL.tar.gz", "p", SOURCE("NUL.tar.gz", DEVICE), nullptr,
                    "Windows opens the device for that name: no such source file can exist."},
        RefusedCase{"SourceEndingInADot", "report.", "p",
                    SOURCE("report.", "Windows drops a dot or a space at the end of a name.")},
        RefusedCase{"SourceEndingInASpace", "report ", "p",
                    SOURCE("report ", "Windows drops a dot or a space at the end of a name.")},
        RefusedCase{"SourceNamedLikeASlice", "in/P.002", "p",
                    SOURCE("P.002", "Windows takes it for the slice \"p.002\".")},
        RefusedCase{"SourceNamedLikeTheScript", "in/p.BAT", "p",
                    SOURCE("p.BAT", "Windows takes it for the batch file \"p.bat\".")},
        RefusedCase{"SourceNotUtf8", "caf\xe9.txt", "p",
                    SOURCE("caf\xe9.txt", "it is not valid UTF-8 text."), nullptr, NOT_UTF16},
        RefusedCase{"SliceNotUtf8", "src.bin", "t\xc3(",
                    SLICE("t\xc3(.001", "it is not valid UTF-8 text."), nullptr, NOT_UTF16},
        RefusedCase{"BatchPathOf519Bytes", "src.bin", "@515", TOO_LONG},
        RefusedCase{"BatchPathOf520Bytes", "src.bin", "@516", TOO_LONG},
        RefusedCase{"BatchPathOf521Bytes", "src.bin", "@517", TOO_LONG},
        RefusedCase{"BatchPathOf522Bytes", "src.bin", "@518", TOO_LONG}),
    [](const auto& info) { return std::string(info.param.label); });
#undef SLICE
#undef SOURCE
#undef DEVICE
#undef TOO_LONG

class AcceptedForTheBatchFile
    : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// Names near the refused ones that Windows takes as plain file names.
TEST_P(AcceptedForTheBatchFile, WritesTheJob) {
    TempDir dir;
    auto [source, slice] = GetParam();
    // An empty text means that nothing was thrown; what the job wrote is not looked at here.
    EXPECT_EQ(RunJob(dir, source, slice, 2).text, "");
}

// With two slices there is no p.003, so a source of that name is free. A slice path of 514 bytes
// gives a batch path of exactly 518, the longest allowed.
INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedForTheBatchFile,
    ::testing::Values(std::pair{"src.bin", "COM0"}, std::pair{"src.bin", "console"},
                      std::pair{"src.bin", "nul1.txt"}, std::pair{"in/p.003", "p"},
                      std::pair{"vid\xc3\xa9o.mkv", "t\xc3\xabil"}, std::pair{"src.bin", "@514"}));

struct DeviceCase {
    const char* name;
    bool device;
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class DeviceNames : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceNames, AreKnownInAnyCaseWithAnyExtension) {
    // Asks about the bare name, without a job or a file, so it gives the same answers on every
    // system.
    EXPECT_EQ(IsWindowsDeviceName(GetParam().name), GetParam().device);
}

// What counts is the part before the first dot, without the spaces at its end: "con .txt" is a
// device, but ".con" has nothing before its dot. COM and LPT need exactly one digit from 1 to 9,
// and the superscript one, \xc2\xb9 in UTF-8, counts as such a digit.
INSTANTIATE_TEST_SUITE_P(Table, DeviceNames,
                         ::testing::Values(DeviceCase{"CON", true}, DeviceCase{"con.txt", true},
                                           DeviceCase{"Prn.a.b", true}, DeviceCase{"AUX", true},
                                           DeviceCase{"nul", true}, DeviceCase{"COM9.log", true},
                                           DeviceCase{"lpt1", true},
                                           DeviceCase{"COM\xc2\xb9", true},
                                           DeviceCase{"CONIN$", true}, DeviceCase{"con .txt", true},
                                           DeviceCase{"COM0", false}, DeviceCase{"COM10", false},
                                           DeviceCase{"LPT", false}, DeviceCase{"CONSOLE", false},
                                           DeviceCase{"icon", false}, DeviceCase{"", false},
                                           DeviceCase{".con", false}));

struct WindowsPathCase {
    const char* path;
    const char* text; // empty: nothing is refused
};

void PrintTo(const WindowsPathCase& c, std::ostream* os) {
    *os << '"' << c.path << '"';
}

class WindowsPathNames : public ::testing::TestWithParam<WindowsPathCase> {};

// Every part after the root is asked about, the folders that may be made among them.
TEST_P(WindowsPathNames, RefuseTheFirstPartWindowsCannotHave) {
    std::string path = GetParam().path;
    // The path style is passed in, so the Windows rules are tested on other systems too. The same
    // paths under the Posix style must all pass.
    EXPECT_EQ(test::CaughtText([&] { RefuseWindowsNames(path, PathStyle::Windows); }),
              GetParam().text);
    EXPECT_EQ(test::CaughtText([&] { RefuseWindowsNames(path, PathStyle::Posix); }), "");
}

// The accepted rows show what is not taken for a bad name: the '?' of a long-path prefix, the
// colon of a drive, the parts "." and ".." despite their final dot, and either kind of slash.
// "new." is refused although it is only a folder on the way. In "C:out\\x:y" the first colon
// belongs to the drive and only the second is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowsPathNames,
    ::testing::Values(
        WindowsPathCase{"C:\\out\\part.iso", ""}, WindowsPathCase{"\\\\?\\C:\\out\\p", ""},
        WindowsPathCase{"..\\out/./p", ""}, WindowsPathCase{"\\\\server\\share\\p", ""},
        WindowsPathCase{"C:\\out\\CON.iso", "\"CON.iso\" cannot be a file name on Windows:\n"
                                            "Windows keeps that name for a device."},
        WindowsPathCase{"C:\\new./part.iso",
                        "\"new.\" cannot be a file name on Windows:\n"
                        "Windows drops a dot or a space at the end of a name."},
        WindowsPathCase{"out\\a*b", "\"a*b\" cannot be a file name on Windows:\n"
                                    "Windows file names can't hold the character '*'."},
        WindowsPathCase{"C:out\\x:y", "\"x:y\" cannot be a file name on Windows:\n"
                                      "Windows file names can't hold the character ':'."}));

} // namespace
} // namespace parvex
