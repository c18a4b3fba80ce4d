/*
 * Checks how StoredOptions are kept as name=value lines in the "Options" value of a settings key.
 * The table test plants raw text on disk, including text the writer would not produce, and
 * compares what ReadStoredOptions makes of it. The other tests go through WriteStoredOptions and
 * cover absent values, round trips and failed writes. Trouble in reading shows as default options,
 * trouble in writing as a false result.
 */
#include "StoredOptions.h"

#include "SettingsStore.h"
#include "SysCalls.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace parvex {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

const std::string kOptionsKey = "Morrowfen/Parvex";

struct ValueCase {
    const char* label;
    // A std::string rather than a char pointer, so that the "Binary" case can hold a NUL.
    std::string stored; // written as the "Options" value
    StoredOptions expected;
};

class StoredOptionsRead : public ::testing::TestWithParam<ValueCase> {
  protected:
    TempDir dir;
    SettingsStore store{dir.path()};
};

TEST_P(StoredOptionsRead, GivesTheStoredChoicesOrTheDefaults) {
    std::filesystem::create_directories(dir / kOptionsKey);
    // The key is not opened here; ReadStoredOptions gets its name and has to reach it by itself.
    WriteFile(dir / (kOptionsKey + "/Options"), GetParam().stored);
    EXPECT_EQ(ReadStoredOptions(store, kOptionsKey), GetParam().expected);
}

const StoredOptions kDefaults{true, true};

// A malformed text is dropped whole, not line by line: with recoveryBlocks=4 even the valid
// checksumFile=0 is lost and both switches read as true. A repeated line counts as malformed
// although both copies agree, and so does a last line without its line feed. A missing line only
// keeps its own default, so checksumFile=0 alone gives {false, true}. An unknown name is skipped
// if it has the name=value form, while a bare "more" spoils the text.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredOptionsRead,
    ::testing::Values(
        ValueCase{"BothOff", "checksumFile=0\njoinScript=0\n", {false, false}},
        ValueCase{"ChecksumsOnly", "checksumFile=1\njoinScript=0\n", {true, false}},
        ValueCase{"OtherOrder", "joinScript=1\nchecksumFile=0\n", {false, true}},
        // A value written before the recovery lines reads with their defaults.
        ValueCase{"RecoveryOnFive",
                  "checksumFile=1\njoinScript=0\nrecoveryFiles=1\nrecoveryBlocks=5\n",
                  {true, false, true, 5}},
        ValueCase{"RecoveryCountOnly",
                  "checksumFile=0\njoinScript=0\nrecoveryBlocks=3\n",
                  {false, false, false, 3}},
        ValueCase{"RecoveryCountNotAChoice", "checksumFile=0\njoinScript=0\nrecoveryBlocks=4\n",
                  kDefaults},
        ValueCase{"RecoveryTwice",
                  "checksumFile=0\njoinScript=0\nrecoveryFiles=1\nrecoveryFiles=1\n", kDefaults},
        ValueCase{"Empty", "", kDefaults},
        ValueCase{"OneMissing", "checksumFile=0\n", {false, true}},
        ValueCase{"Twice", "checksumFile=0\nchecksumFile=0\njoinScript=0\n", kDefaults},
        ValueCase{"UnknownName", "checksumFile=0\njoinScript=0\nmore=1\n", {false, false}},
        ValueCase{"UnknownForm", "checksumFile=0\nmore\n", kDefaults},
        ValueCase{"BadValue", "checksumFile=2\njoinScript=0\n", kDefaults},
        ValueCase{"NoLastLineFeed", "checksumFile=0\njoinScript=0", kDefaults},
        ValueCase{"CarriageReturns", "checksumFile=0\r\njoinScript=0\r\n", kDefaults},
        ValueCase{"Binary", std::string("\0\xff\x01", 3), kDefaults},
        ValueCase{"TooLong", std::string(300, '#'), kDefaults}),
    [](const auto& info) { return std::string(info.param.label); });

class StoredOptionsTest : public ::testing::Test {
  protected:
    TempDir dir;
    SettingsStore store{dir.path()};
};

TEST_F(StoredOptionsTest, NoKeyNoValueOrAFolderGiveTheDefaults) {
    EXPECT_EQ(ReadStoredOptions(store, kOptionsKey), kDefaults);
    // Reading must not create the key as a side effect.
    EXPECT_FALSE(test::Exists(dir / kOptionsKey));
    std::filesystem::create_directories(dir / kOptionsKey);
    EXPECT_EQ(ReadStoredOptions(store, kOptionsKey), kDefaults);
    // A folder in the value's place must also end in defaults, with no exception reaching the
    // caller.
    std::filesystem::create_directories(dir / (kOptionsKey + "/Options"));
    EXPECT_EQ(ReadStoredOptions(store, kOptionsKey), kDefaults);
}

// Written, read back: every combination; the settings record beside it is not touched.
TEST_F(StoredOptionsTest, WhatIsWrittenIsReadBackAndTheSettingsStay) {
    const std::string record(532, '\x5a');
    for (const StoredOptions& o :
         {StoredOptions{false, false}, StoredOptions{false, true}, StoredOptions{true, false},
          StoredOptions{true, true}, StoredOptions{true, true, true, 2},
          StoredOptions{false, false, true, 5}}) {
        ASSERT_TRUE(WriteStoredOptions(store, kOptionsKey, o));
        // Written in the first round only, once WriteStoredOptions has made the key's folder. The
        // five later rounds must then leave it alone for the final check to hold.
        if (!test::Exists(dir / (kOptionsKey + "/Settings")))
            WriteFile(dir / (kOptionsKey + "/Settings"), record);
        // A second store carries over nothing from the writing one, so the options must come from
        // the disk.
        SettingsStore fresh(dir.path());
        EXPECT_EQ(ReadStoredOptions(fresh, kOptionsKey), o);
        EXPECT_EQ(ReadFile(dir / (kOptionsKey + "/Options")), FormatStoredOptions(o));
    }
    EXPECT_EQ(ReadFile(dir / (kOptionsKey + "/Settings")), record);
}

TEST_F(StoredOptionsTest, AFailedWriteSaysSoAndKeepsTheOldValue) {
    // Differs from the defaults and from the {true, true} tried below, so reading it back proves
    // that the old value survived.
    ASSERT_TRUE(WriteStoredOptions(store, kOptionsKey, {false, false}));
    sys::Calls().write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    EXPECT_FALSE(WriteStoredOptions(store, kOptionsKey, {true, true}));
    // This fixture has no TearDown to restore the call, so it happens here, before files are
    // written again.
    sys::ResetCalls();
    EXPECT_EQ(ReadStoredOptions(store, kOptionsKey), (StoredOptions{false, false}));
    WriteFile(dir / "not-a-folder", "x");
    // The root is a regular file, so no key folder can be made below it; the failure must come
    // back as false.
    SettingsStore nowhere(dir / "not-a-folder");
    EXPECT_FALSE(WriteStoredOptions(nowhere, kOptionsKey, {true, true}));
}

} // namespace
} // namespace parvex
