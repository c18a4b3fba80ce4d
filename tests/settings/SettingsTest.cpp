/*
 * Runs the settings code where a key is a folder and a value is a file below the configuration
 * folder. Tests save and then compare the file byte by byte, or plant a file and check what
 * ReadSettings returns. Further groups cover taking over the old key, writes that fail and a key
 * that cannot be made. The environment variable and the table of system calls belong to the whole
 * process, so SetUp and TearDown change and restore them around each test.
 */
#include "Settings.h"

#include "RecordLayout.h"
#include "SettingsStore.h"
#include "SysCalls.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace parvex {
namespace {

using test::CutCase;
using test::FieldAt;
using test::Padded;

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Every test gets its own configuration folder, which holds both the settings key and the
// user-dirs file that names the documents folder.
class SettingsTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Empty when the variable was not set at all, which TearDown must tell from a variable set to
    // an empty text.
    std::optional<std::string> savedConfigHome;
    std::string docs = dir / "Documents";
    std::string src = dir / "source folder";
    std::string tgt = dir / "t\xC3\xA4rget";

    void SetUp() override {
        // Copied into a string before setenv, which may overwrite or release the text that getenv
        // points to.
        if (const char* value = std::getenv("XDG_CONFIG_HOME")) savedConfigHome = value;
        ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
        // The folders have to exist, because a remembered folder that is gone is replaced on
        // reading.
        for (const auto& d : {docs, src, tgt})
            std::filesystem::create_directory(d);
        // The documents folder is looked up in this file; a test that deletes the file makes that
        // folder unknown.
        WriteFile(dir / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + docs + "\"\n");
    }
    void TearDown() override {
        sys::ResetCalls();
        if (savedConfigHome)
            ::setenv("XDG_CONFIG_HOME", savedConfigHome->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    std::string ValuePath() const { return dir / (std::string(kSettingsKey) + "/Settings"); }
    // Maps the folder names used in the tables to the folders of this test.
    std::string Folder(const std::string& token) const {
        if (token == "docs") return docs;
        if (token == "src") return src;
        if (token == "tgt") return tgt;
        return token;
    }
    // Starts at the highest byte and shifts down to the lowest, so EC FF FF FF gives 0xFFFFFFEC,
    // which is -20. The four bytes must lie within the text, so callers assert its size first.
    static std::int32_t Int32At(const std::string& bytes, std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return static_cast<std::int32_t>(v);
    }
};

TEST_F(SettingsTest, SavedRecordHasTheStoredLayoutAndReadsBack) {
    SettingsStore store;
    const WindowPlacement placement{-20, 30, 640, 480};
    EXPECT_EQ(WriteSettings(store, src, tgt, placement), "");
    const std::string bytes = ReadFile(ValuePath());
    // Ends the test on any other size, since the offsets below would reach past a shorter text.
    ASSERT_EQ(bytes.size(), std::size_t{532});
    EXPECT_EQ(bytes.substr(0, 4), std::string(4, '\0'));
    EXPECT_EQ(FieldAt(bytes, 4), Padded(src));
    EXPECT_EQ(FieldAt(bytes, 260), Padded(tgt));
    // The bytes of -20 are written out here, so the byte order is pinned without the help of
    // Int32At.
    EXPECT_EQ(bytes.substr(516, 4), std::string("\xEC\xFF\xFF\xFF", 4));
    EXPECT_EQ(Int32At(bytes, 520), 30);
    EXPECT_EQ(Int32At(bytes, 524), 640);
    EXPECT_EQ(Int32At(bytes, 528), 480);
    // The temporary the write went through is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / kSettingsKey),
                            std::filesystem::directory_iterator{}),
              1);

    SettingsReadResult read = ReadSettings(store);
    EXPECT_FALSE(read.firstStart);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.lastSourceDir, src);
    EXPECT_EQ(read.lastTargetDir, tgt);
    EXPECT_TRUE(read.placement == placement);
}

// Describes how many bytes of a full record are stored and what must come back. Rows with an error
// expect empty folders and no placement.
struct SizeCase {
    const char* name;
    int size; // -1: the key without the value
    const char* source;
    const char* target;
    bool storedPlacement;
    const char* error;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredValueSize : public SettingsTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(StoredValueSize, RestoresWhatTheValueHolds) {
    const SizeCase& c = GetParam();
    TSettings record;
    TSettings::StoreFolder(record.sourceDir, src);
    TSettings::StoreFolder(record.targetDir, tgt);
    const WindowPlacement stored{7, 8, 900, 700};
    record.window = stored;
    const TSettings::Bytes bytes = record.ToBytes();
    std::string value(bytes.begin(), bytes.end());
    // One byte more than a record, so that the row of 533 has something to take.
    value += '\x01';
    std::filesystem::create_directories(dir / kSettingsKey);
    // Written straight to the file, because WriteSettings stores full records and could not make
    // the short or overlong ones.
    if (c.size >= 0) WriteFile(ValuePath(), value.substr(0, static_cast<std::size_t>(c.size)));

    SettingsStore store;
    SettingsReadResult read = ReadSettings(store);
    EXPECT_FALSE(read.firstStart);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.lastSourceDir, Folder(c.source));
    EXPECT_EQ(read.lastTargetDir, Folder(c.target));
    // An empty or shortened value is no error, so a placement is still returned; unless the record
    // is whole, it must equal the default one.
    EXPECT_EQ(read.placement.has_value(), std::string(c.error).empty());
    if (read.placement) {
        EXPECT_TRUE(*read.placement == (c.storedPlacement ? stored : WindowPlacement{}));
    }
}

// An empty value is not a missing one: it gives the documents folder twice and no first start. At
// 260 bytes the source field, from 4 to 259, is just complete and the target is absent. One byte
// above 532 the value is rejected as a whole.
INSTANTIATE_TEST_SUITE_P(Table, StoredValueSize,
                         ::testing::Values(SizeCase{"Empty", 0, "docs", "docs", false, ""},
                                           SizeCase{"SourceFolderOnly", 260, "src", "docs", false,
                                                    ""},
                                           SizeCase{"WholeRecord", 532, "src", "tgt", true, ""},
                                           SizeCase{"OneByteTooLong", 533, "", "", false,
                                                    "Invalid data type for 'Settings'"}),
                         [](const auto& info) { return std::string(info.param.name); });

class LongFolder : public SettingsTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(LongFolder, IsCutOnACharacterBoundary) {
    SettingsStore store;
    const std::string& text = GetParam().folder;
    EXPECT_EQ(WriteSettings(store, text, "", WindowPlacement{}), "");
    // Padding the kept part to the full field shows that nothing of the cut text remains behind
    // it, not even half of a two-byte character.
    EXPECT_EQ(FieldAt(ReadFile(ValuePath()), 4), Padded(text.substr(0, GetParam().kept)));
}

INSTANTIATE_TEST_SUITE_P(Table, LongFolder, ::testing::ValuesIn(test::LongFolderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, DeletedFolderComesBackAsTheDocumentsFolder) {
    SettingsStore store;
    EXPECT_EQ(WriteSettings(store, src, tgt, WindowPlacement{}), "");
    // Deleted after saving, so the record still names it and the replacement happens on reading.
    std::filesystem::remove(tgt);
    SettingsReadResult read = ReadSettings(store);
    EXPECT_EQ(read.lastSourceDir, src);
    EXPECT_EQ(read.lastTargetDir, docs);
    // Without a known documents folder the remembered folder becomes empty.
    std::filesystem::remove(dir / "user-dirs.dirs");
    // The same record is read again, so the difference comes from the missing lookup file alone.
    EXPECT_EQ(ReadSettings(store).lastTargetDir, "");
}

// The options are saved as soon as they are chosen; the next start is still the first until
// the window was closed and wrote the record.
TEST_F(SettingsTest, AKeyWithoutTheRecordIsTheFirstStart) {
    std::filesystem::create_directories(dir / kSettingsKey);
    WriteFile(dir / (std::string(kSettingsKey) + "/Options"), "checksumFile=0\n");
    SettingsStore store;
    SettingsReadResult read = ReadSettings(store);
    EXPECT_TRUE(read.firstStart);
    // A first start carries no placement, unlike a record of 0 bytes, which yields the default
    // one.
    EXPECT_FALSE(read.placement);
}

// Earlier versions kept the values under the registry path as one name.
class OldSettingsKey : public SettingsTest {
  protected:
    std::string OldValue(const std::string& name) const {
        return dir / (std::string(kOldSettingsKey) + "/" + name);
    }
    std::string NewValue(const std::string& name) const {
        return dir / (std::string(kSettingsKey) + "/" + name);
    }
    // Leaves a state in which just the old key exists. WriteSettings writes to the current key, so
    // the record is made there and then moved, which gives the old key a genuine one.
    void WriteOldKey(const WindowPlacement& placement) {
        SettingsStore store;
        ASSERT_EQ(WriteSettings(store, src, tgt, placement), "");
        // The folder must be there before the rename, and the new key may go only after it, or the
        // record would be deleted with it.
        std::filesystem::create_directories(dir / kOldSettingsKey);
        std::filesystem::rename(ValuePath(), OldValue("Settings"));
        std::filesystem::remove_all(dir / "Morrowfen");
        WriteFile(OldValue("Options"), "checksumFile=0\njoinScript=1\n");
    }
};

TEST_F(OldSettingsKey, IsReadOnceWhenTheNewKeyHasNoRecord) {
    const WindowPlacement placement{10, 20, 700, 600};
    WriteOldKey(placement);
    // Kept as bytes to show two things later: the new key gets an exact copy, and the old file is
    // not altered.
    const std::string oldRecord = ReadFile(OldValue("Settings"));
    SettingsStore store;
    AdoptOldSettings(store);
    SettingsReadResult read = ReadSettings(store);
    EXPECT_FALSE(read.firstStart);
    EXPECT_EQ(read.lastSourceDir, src);
    EXPECT_TRUE(read.placement == placement);
    EXPECT_EQ(ReadFile(NewValue("Settings")), oldRecord);
    EXPECT_EQ(ReadFile(NewValue("Options")), "checksumFile=0\njoinScript=1\n");
    // The old key stays for an older version, and is not read again.
    EXPECT_EQ(ReadFile(OldValue("Settings")), oldRecord);
    // Saves the folders the other way round. If the second adoption copied again, the source would
    // be src once more instead of tgt.
    ASSERT_EQ(WriteSettings(store, tgt, src, WindowPlacement{}), "");
    AdoptOldSettings(store);
    EXPECT_EQ(ReadSettings(store).lastSourceDir, tgt);
}

// Adoption decides value by value: the options already there stay, while the missing record is
// still copied from the old key.
TEST_F(OldSettingsKey, NeverReplacesWhatTheNewKeyHolds) {
    WriteOldKey(WindowPlacement{10, 20, 700, 600});
    std::filesystem::create_directories(dir / kSettingsKey);
    WriteFile(NewValue("Options"), "checksumFile=1\njoinScript=0\n");
    SettingsStore store;
    AdoptOldSettings(store);
    EXPECT_EQ(ReadFile(NewValue("Options")), "checksumFile=1\njoinScript=0\n");
    EXPECT_EQ(ReadFile(NewValue("Settings")), ReadFile(OldValue("Settings")));
}

TEST_F(SettingsTest, NoKeyIsTheFirstStart) {
    SettingsStore store;
    SettingsReadResult read = ReadSettings(store);
    EXPECT_TRUE(read.firstStart);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.lastSourceDir, "");
    EXPECT_EQ(read.lastTargetDir, "");
    EXPECT_FALSE(read.placement);
    // Not even the parent folder of the key may appear through reading.
    EXPECT_FALSE(std::filesystem::exists(dir / "Morrowfen"));
}

TEST_F(SettingsTest, FailedWriteReportsAndKeepsTheOldValue) {
    SettingsStore store;
    EXPECT_EQ(WriteSettings(store, src, tgt, WindowPlacement{1, 2, 600, 600}), "");
    // Fails as write does on a full disk, with -1 and errno set.
    sys::Calls().write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    // The folders are swapped and the placement is another one, so any part of the new record
    // reaching the file would show in the read below.
    EXPECT_EQ(WriteSettings(store, tgt, src, WindowPlacement{}),
              "Failed to set data for 'Settings'");
    sys::ResetCalls();
    SettingsReadResult read = ReadSettings(store);
    EXPECT_EQ(read.lastSourceDir, src);
    EXPECT_TRUE(read.placement == (WindowPlacement{1, 2, 600, 600}));
}

TEST_F(SettingsTest, KeyThatCannotBeCreatedSavesNothingSilently) {
    std::filesystem::create_directory(dir / "Morrowfen");
    // A plain file takes the place of the key's folder, so the folder cannot be created.
    WriteFile(dir / kSettingsKey, "not a folder");
    SettingsStore store;
    // The empty result means that no error is reported, unlike a write that fails inside an
    // existing key. The next two checks show that the file is untouched and that nothing was
    // saved.
    EXPECT_EQ(WriteSettings(store, src, tgt, WindowPlacement{}), "");
    EXPECT_EQ(ReadFile(dir / kSettingsKey), "not a folder");
    EXPECT_TRUE(ReadSettings(store).firstStart);
}

} // namespace
} // namespace parvex
