// What only the Windows twin of the platform has to get right: bytes kept as they are, sizes
// past 4 GiB, UTF-8 names, device names, sharing violations, read-only files, long paths and
// Windows errors turned into the numbers the engine compares.
#include "Console.h"
#include "FileInfo.h"
#include "FileLookup.h"
#include "FileStream.h"
#include "FolderList.h"
#include "PublishFile.h"
#include "PublishTemp.h"
#include "ShellFolders.h"
#include "Signals.h"
#include "SmallFile.h"
#include "SysUtils.h"
#include "VolumeInfo.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

#undef DeleteFile

namespace parvex {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::wstring Wide(const std::string& text) {
    int n =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// Wine's ntdll has a function of its own that Windows' lacks.
bool UnderWine() {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

std::string ReadAll(const std::string& path) {
    FileStream in = FileStream::OpenRead(path);
    std::string bytes(static_cast<std::size_t>(in.Info().size), '\0');
    EXPECT_EQ(in.Read(bytes.data(), static_cast<std::int64_t>(bytes.size())),
              static_cast<std::int64_t>(bytes.size()));
    return bytes;
}

// CR LF, ^Z and NUL are the bytes a text-mode C library file would have changed or stopped at.
TEST(WindowsFiles, EveryByteSurvivesWritingAndReading) {
    TempDir dir;
    const std::string bytes("a\r\nb\x1A"
                            "c\0d\n\r",
                            10);
    {
        FileStream out = FileStream::Create(dir / "bytes");
        out.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        out.Close();
    }
    EXPECT_EQ(ReadAll(dir / "bytes"), bytes);
    EXPECT_EQ(ReadFile(dir / "bytes"), bytes);
    PublishBytes(dir / "published", bytes.data(), bytes.size(), 0666, PublishFile::Replace::Never);
    EXPECT_EQ(ReadFile(dir / "published"), bytes);
}

// Sizes and offsets are 64-bit all the way: a sparse file past 4 GiB reads back where it was
// written.
TEST(WindowsFiles, OffsetsPastFourGiB) {
    TempDir dir;
    constexpr std::int64_t kFar = (std::int64_t{1} << 32) + 12345;
    // Made sparse first, so that the test needs no disk space of that size.
    HANDLE handle = ::CreateFileW(Wide(dir / "big").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD ignored = 0;
    ::DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    ::CloseHandle(handle);
    FileStream out = FileStream::Create(dir / "big");
    out.WriteAt(kFar, "tail", 4);
    out.Seek(kFar - 2);
    out.Write("ab", 2);
    ASSERT_TRUE(out.CurrentInfo());
    EXPECT_EQ(out.CurrentInfo()->size, kFar + 4);
    out.Close();
    FileStream in = FileStream::OpenRead(dir / "big");
    EXPECT_EQ(in.Info().size, kFar + 4);
    char got[6] = {};
    EXPECT_EQ(in.ReadAt(kFar - 2, got, 8), 6);
    EXPECT_EQ(std::string(got, 6), "abtail");
    in.Seek(kFar + 2);
    EXPECT_EQ(in.Read(got, 6), 2);
    EXPECT_EQ(std::string(got, 2), "il");
}

struct FolderNameCase {
    const char* label;
    const char* folder;
    const char* name;
};

class WindowsNames : public ::testing::TestWithParam<FolderNameCase> {};

// The program's UTF-8 names are the file system's names, in the folder and in the file.
TEST_P(WindowsNames, Utf8NamesAreTheFilesNames) {
    TempDir dir;
    const std::string folder = dir / GetParam().folder;
    ASSERT_TRUE(ForceDirectories(folder + "\\deeper"));
    EXPECT_TRUE(DirectoryExists(folder));
    const std::string path = folder + "\\" + GetParam().name;
    PublishText(path, "x", 0666, PublishFile::Replace::Never);
    FileInfo info;
    ASSERT_EQ(EntryInfo(path, info), 0);
    EXPECT_TRUE(info.IsRegular());
    EXPECT_EQ(info.size, 1);
    EXPECT_NE(::GetFileAttributesW(Wide(path).c_str()), INVALID_FILE_ATTRIBUTES);
    std::vector<std::string> names;
    ASSERT_EQ(ListFolder(folder, names), 0);
    EXPECT_NE(std::find(names.begin(), names.end(), GetParam().name), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "deeper"), names.end());
    EXPECT_NE(RealPath(path).find(GetParam().name), std::string::npos) << RealPath(path);
    EXPECT_TRUE(DeleteFile(path));
    EXPECT_FALSE(DeleteFile(folder + "\\deeper"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsNames,
    ::testing::Values(FolderNameCase{"Ascii", "plain", "file.001"},
                      FolderNameCase{"Accent", "caf\xC3\xA9", "r\xC3\xA9sum\xC3\xA9.001"},
                      FolderNameCase{"Chinese", "\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD.001"},
                      FolderNameCase{"Emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x8E\x89.001"}),
    [](const auto& info) { return std::string(info.param.label); });

// A name past MAX_PATH is written, read, listed and removed like any other.
TEST(WindowsFiles, NamesLongerThanMaxPath) {
    TempDir dir;
    std::string folder = dir.path();
    while (folder.size() < MAX_PATH + 20)
        folder += "\\" + std::string(60, 'd');
    ASSERT_TRUE(ForceDirectories(folder));
    const std::string path = folder + "/" + std::string(100, 'n') + ".001";
    PublishText(path, "long", 0666, PublishFile::Replace::Never);
    EXPECT_EQ(ReadAll(path), "long");
    FileInfo info;
    EXPECT_EQ(EntryInfo(path, info), 0);
    EXPECT_EQ(ExpectedAt(path).exists, true);
    std::vector<std::string> names;
    EXPECT_EQ(ListFolder(folder, names), 0);
    EXPECT_EQ(names.size(), 3u); // ".", ".." and the file
    EXPECT_TRUE(DeleteFile(path));
}

// Device names lead to no file: reading or writing one is refused before any byte moves.
TEST(WindowsFiles, DeviceNamesAreNoRegularFiles) {
    TempDir dir;
    for (const std::string& device : {std::string("NUL"), dir / "CON", dir / "com1.txt"}) {
        FileInfo info;
        if (EntryInfo(device, info) == 0) {
            EXPECT_FALSE(info.IsRegular()) << device;
        }
        try {
            FileStream::OpenRead(device);
            ADD_FAILURE() << device << " opened";
        } catch (const FileError& e) {
            EXPECT_EQ(e.op, FileError::Op::Open);
        }
        try {
            FileStream::Create(device);
            ADD_FAILURE() << device << " created";
        } catch (const FileError& e) {
            EXPECT_EQ(e.op, FileError::Op::Create);
        }
    }
}

// A colon past the drive would name a data stream of another file, which nobody sees: such a
// name is refused before anything is made.
TEST(WindowsFiles, StreamNamesAreRefused) {
    TempDir dir;
    for (const char* name : {"x:y", "x:y.001", "x::$DATA"}) {
        try {
            FileStream::Create(dir / name);
            ADD_FAILURE() << name << " created";
        } catch (const FileError& e) {
            EXPECT_EQ(e.reason, FileError::Reason::System);
            EXPECT_FALSE(KnownSysErrorMessage(e.code).empty()) << e.code;
        }
        EXPECT_THROW(PublishText(dir / name, "x", 0666, PublishFile::Replace::Never), FileError);
        EXPECT_FALSE(ForceDirectories(dir / name + "\\folder"));
    }
    EXPECT_TRUE(test::Listing(dir.path()).empty());
}

// A slice another program holds open for writing: a clear error with the system's text, and
// its bytes stay.
TEST(WindowsFiles, SharingViolationIsAClearErrorAndKeepsTheFile) {
    TempDir dir;
    WriteFile(dir / "held", "precious");
    HANDLE other = ::CreateFileW(Wide(dir / "held").c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_NE(Lookup().WriteAccess(dir / "held"), 0);
    try {
        FileStream::Create(dir / "held");
        ADD_FAILURE() << "a held file was opened for writing";
    } catch (const FileError& e) {
        EXPECT_EQ(e.reason, FileError::Reason::System);
        EXPECT_NE(e.code, 0);
        EXPECT_FALSE(SysErrorMessage(e.code).empty());
    }
    ::CloseHandle(other);
    EXPECT_EQ(ReadFile(dir / "held"), "precious");
}

// A read-only slice cannot be overwritten in place (EACCES, as the engine expects); replacing
// it after a Yes keeps it read-only.
TEST(WindowsFiles, ReadOnlyFiles) {
    TempDir dir;
    WriteFile(dir / "ro", "old");
    std::wstring wide = Wide(dir / "ro");
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    FileInfo info;
    ASSERT_EQ(EntryInfo(dir / "ro", info), 0);
    EXPECT_EQ(info.mode & 0222, 0u);
    EXPECT_EQ(Lookup().WriteAccess(dir / "ro"), EACCES);
    try {
        FileStream::Create(dir / "ro");
        ADD_FAILURE() << "a read-only file was opened for writing";
    } catch (const FileError& e) {
        EXPECT_EQ(e.code, EACCES);
    }
    EXPECT_EQ(ReadFile(dir / "ro"), "old");
    PublishFile file(dir / "ro", 0666);
    file.Stream().Write("new");
    file.Commit(PublishFile::Replace::Agreed, info.id);
    EXPECT_EQ(ReadFile(dir / "ro"), "new");
    DWORD attributes = ::GetFileAttributesW(wide.c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A file deleted while it is still open (a slice cleaned up after a failed write) gives its
// name up at once, so that a new file can take it.
TEST(WindowsFiles, DeletedWhileOpenFreesTheName) {
    TempDir dir;
    FileStream open = FileStream::Create(dir / "slice");
    open.Write("partial");
    ASSERT_TRUE(DeleteFile(dir / "slice"));
    if (UnderWine() && Exists(dir / "slice"))
        GTEST_SKIP() << "Wine deletes an open file only at its last close, as Windows before 10 "
                        "and FAT do; NTFS on Windows 10 lets the name go at once";
    EXPECT_FALSE(Exists(dir / "slice"));
    FileStream again = FileStream::Create(dir / "slice", ExpectedFile::Absent());
    again.Write("whole");
    again.Close();
    open.Close();
    EXPECT_EQ(ReadFile(dir / "slice"), "whole");
}

// Never replaces nothing; a name taken meanwhile is EEXIST and leaves no temporary.
TEST(WindowsPublish, NeverReplacesATakenName) {
    TempDir dir;
    WriteFile(dir / "joined", "someone's");
    try {
        PublishText(dir / "joined", "ours", 0666, PublishFile::Replace::Never);
        ADD_FAILURE() << "replaced";
    } catch (const FileError& e) {
        EXPECT_EQ(e.code, EEXIST);
        EXPECT_EQ(e.op, FileError::Op::Create);
    }
    EXPECT_EQ(ReadFile(dir / "joined"), "someone's");
    EXPECT_EQ(test::Listing(dir.path()).size(), 1u);
    PublishText(dir / "joined", "ours", 0666, PublishFile::Replace::Any);
    EXPECT_EQ(ReadFile(dir / "joined"), "ours");
    EXPECT_EQ(test::Listing(dir.path()).size(), 1u);
}

// Two writers racing for one name: one wins, the other is told, nothing is lost or torn.
TEST(WindowsPublish, TwoRacersForOneName) {
    TempDir dir;
    PublishFile first(dir / "joined", 0666);
    PublishFile second(dir / "joined", 0666);
    first.Stream().Write("first");
    second.Stream().Write("second");
    first.Commit(PublishFile::Replace::Never);
    EXPECT_THROW(second.Commit(PublishFile::Replace::Never), FileError);
    EXPECT_EQ(ReadFile(dir / "joined"), "first");
}

TEST(WindowsPublish, DestroyedUncommittedLeavesNothing) {
    TempDir dir;
    {
        PublishFile file(dir / "joined", 0666);
        file.Stream().Write("half");
        EXPECT_TRUE(Exists(file.TempPath()));
    }
    EXPECT_TRUE(test::Listing(dir.path()).empty());
}

// A temporary whose writer has gone is cleared away by the next publish in that folder; one
// whose writer lives, or whose lock is held, stays.
TEST(WindowsPublish, AbandonedTemporariesAreCleared) {
    TempDir dir;
    // Windows gives out process ids in multiples of four: this one is no process.
    const std::string gone = dir / ".parvex-999999997-0badcafe.tmp";
    const std::string ours = TemporaryName(dir.path() + "\\");
    WriteFile(gone, "left over");
    WriteFile(ours, "being written");
    EXPECT_EQ(ClearAbandonedTemporaries(dir.path() + "\\"), 1);
    EXPECT_FALSE(Exists(gone));
    EXPECT_TRUE(Exists(ours));
    WriteFile(gone, "left over");
    PublishFile held(dir / "held", 0666);
    EXPECT_FALSE(Exists(gone));
    // A writer whose process is gone but whose file is still open (a handle inherited by
    // a child) may still be at work.
    WriteFile(gone, "still open");
    HANDLE open = ::CreateFileW(Wide(gone).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ClearAbandonedTemporaries(dir.path() + "\\"), 0);
    ::CloseHandle(open);
    EXPECT_TRUE(Exists(gone));
    EXPECT_TRUE(Exists(ours));
    EXPECT_TRUE(Exists(held.TempPath()));
}

struct ErrorCase {
    const char* label;
    DWORD error;
    int code;
};

class WindowsErrors : public ::testing::TestWithParam<ErrorCase> {};

// What the engine compares arrives as its <cerrno> number; the text is the system's.
TEST_P(WindowsErrors, MapToTheEnginesNumbersWithTheSystemsText) {
    ::SetLastError(GetParam().error);
    const int code = LastSystemError();
    if (GetParam().code != 0) {
        EXPECT_EQ(code, GetParam().code);
    } else {
        EXPECT_GT(code, 200); // no <cerrno> number: the Windows error itself travels
    }
    EXPECT_FALSE(KnownSysErrorMessage(code).empty());
    EXPECT_EQ(SysErrorMessage(code).find('\n'), std::string::npos);
    SetLastSystemError(code);
    EXPECT_EQ(LastSystemError(), code);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsErrors,
    ::testing::Values(ErrorCase{"FileNotFound", ERROR_FILE_NOT_FOUND, ENOENT},
                      ErrorCase{"PathNotFound", ERROR_PATH_NOT_FOUND, ENOENT},
                      ErrorCase{"FileExists", ERROR_FILE_EXISTS, EEXIST},
                      ErrorCase{"AlreadyExists", ERROR_ALREADY_EXISTS, EEXIST},
                      ErrorCase{"AccessDenied", ERROR_ACCESS_DENIED, EACCES},
                      ErrorCase{"WriteProtect", ERROR_WRITE_PROTECT, EROFS},
                      ErrorCase{"NameTooLong", ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
                      ErrorCase{"Directory", ERROR_DIRECTORY, ENOTDIR},
                      ErrorCase{"DeviceError", ERROR_IO_DEVICE, EIO},
                      ErrorCase{"Privilege", ERROR_PRIVILEGE_NOT_HELD, EPERM},
                      ErrorCase{"DiskFull", ERROR_DISK_FULL, ENOSPC},
                      ErrorCase{"SharingViolation", ERROR_SHARING_VIOLATION, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WindowsErrors, MissingFilesAndFoldersAreEnoent) {
    TempDir dir;
    FileInfo info;
    EXPECT_EQ(EntryInfo(dir / "missing", info), ENOENT);
    EXPECT_EQ(TargetInfo(dir / "missing\\deeper", info), ENOENT);
    try {
        FileStream::OpenRead(dir / "missing");
        ADD_FAILURE();
    } catch (const FileError& e) {
        EXPECT_EQ(e.code, ENOENT);
    }
    EXPECT_EQ(ExpectedAt(dir / "missing"), ExpectedFile::Absent());
}

// Both separators, drive letters and shares: the folder of a path, its name and extension.
TEST(WindowsPaths, BothSeparatorsAndDrives) {
    EXPECT_EQ(ExtractFilePath("C:\\a\\b.txt"), "C:\\a\\");
    EXPECT_EQ(ExtractFilePath("C:/a/b.txt"), "C:/a/");
    EXPECT_EQ(ExtractFilePath("C:b.txt"), "C:");
    EXPECT_EQ(ExtractFilePath("C:\\a\\x:y"), "C:\\a\\");
    EXPECT_EQ(ExtractFileName("\\\\server\\share\\b.txt"), "b.txt");
    EXPECT_EQ(ChangeFileExt("C:\\a.d\\b", ".bat"), "C:\\a.d\\b.bat");
    EXPECT_EQ(LookupFolder("C:\\b.txt"), "C:\\");
    EXPECT_EQ(LookupFolder("C:\\a\\b.txt"), "C:\\a");
    EXPECT_EQ(LookupFolder("b.txt"), ".");
    EXPECT_EQ(InFolder("C:\\a", "b"), "C:\\a\\b");
    EXPECT_EQ(InFolder("C:/a", "b"), "C:/a/b");
    EXPECT_EQ(InFolder("C:", "b"), "C:b");
    EXPECT_EQ(InFolder("", "b"), "b");
}

TEST(WindowsVolumes, FreeSpaceAndFileSystem) {
    TempDir dir;
    std::optional<VolumeInfo> volume = ProbeVolume(dir.path());
    ASSERT_TRUE(volume);
    EXPECT_GT(volume->blockSize, 0u);
    EXPECT_GT(volume->freeBytes, 0u);
    EXPECT_TRUE(Lookup().CaseFoldFlag(dir.path()));
}

// Written to a file through a C library descriptor: the bytes as they are, no CR added.
TEST(WindowsConsole, WritesBytesToAFile) {
    TempDir dir;
    int fd = ::_wopen(Wide(dir / "out").c_str(), _O_CREAT | _O_WRONLY | _O_BINARY, 0666);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(IsTerminal(fd));
    EXPECT_EQ(WriteToStream(fd, "caf\xC3\xA9\n", 6), 0);
    ::_close(fd);
    EXPECT_EQ(ReadFile(dir / "out"), "caf\xC3\xA9\n");
    EXPECT_TRUE(EnsureStandardStreams());
}

// The documents folder and its kin are the shell's known folders.
TEST(WindowsShell, KnownFolders) {
    EXPECT_FALSE(HomeFolder().empty());
    EXPECT_FALSE(UserConfigFolder(HomeFolder()).empty());
    std::optional<std::string> documents = SystemShellFolder("Personal");
    ASSERT_TRUE(documents);
    EXPECT_FALSE(documents->empty());
    EXPECT_EQ(SystemShellFolder("No such folder"), std::string{});
}

// The settings' values are small files read whole: what is there, nothing, a folder or too
// much.
TEST(WindowsSmallFiles, ReadWholeOrTellWhy) {
    TempDir dir;
    const std::string bytes("\x01\r\n\x1A\x00end", 8);
    WriteFile(dir / "value", bytes);
    char buffer[16] = {};
    SmallFileResult read = ReadSmallFile(dir / "value", buffer, sizeof buffer);
    EXPECT_EQ(read.status, SmallFileRead::Done);
    EXPECT_EQ(std::string(buffer, read.size), bytes);
    EXPECT_EQ(ReadSmallFile(dir / "value", buffer, 4).status, SmallFileRead::TooLarge);
    EXPECT_EQ(ReadSmallFile(dir / "missing", buffer, 4).status, SmallFileRead::Missing);
    EXPECT_EQ(ReadSmallFile(dir / "missing\\deeper", buffer, 4).status, SmallFileRead::Missing);
    EXPECT_EQ(ReadSmallFile(dir.path(), buffer, 4).status, SmallFileRead::NotRegular);
    EXPECT_TRUE(EntryExists(dir / "value"));
    EXPECT_FALSE(EntryExists(dir / "missing"));
}

// Ctrl+Break reaches the same cancel request as SIGINT on Linux; the handler runs on a
// thread of the system's, so the test waits for it.
TEST(WindowsCancel, CtrlBreakIsACancelRequest) {
    WatchCancelRequests();
    EXPECT_FALSE(CancelRequested());
    if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0))
        GTEST_SKIP() << "no console to send Ctrl+Break in: error " << ::GetLastError();
    for (int wait = 0; wait < 1000 && !CancelRequested(); ++wait)
        ::Sleep(10);
    EXPECT_TRUE(CancelRequested());
}

} // namespace
} // namespace parvex
