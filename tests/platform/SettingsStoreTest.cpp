/*
 * Checks SettingsStore against real files: a key is a folder below the store's root, and a value
 * is a file in that folder. Many tests open the key for writing, then plant or inspect files
 * through KeyPath(), behind the store's back, so that what it reports is compared with the disk.
 * One test replaces the write call in sys::Calls(), and the fixture undoes that after each test.
 * The last suite drives the default root through environment variables instead.
 */
#include "SettingsStore.h"

#include "SysCalls.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <ostream>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace parvex {
namespace {

using test::Exists;
using test::PatternBytes;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Two levels deep, so creating the key means creating its parent as well.
const std::string kKey = "Morrowfen/Parvex";

// directory_iterator promises no order, which is harmless while callers expect a single name; a
// leftover temporary would show up as a second one.
std::vector<std::string> StoreNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Sets or removes one environment variable for the life of the object.
class EnvVar {
  public:
    // The old value is copied before the change, because setenv or unsetenv may invalidate the
    // pointer getenv returned. A null value unsets the variable, which is not the same as setting
    // it to "".
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Not copied: the name must outlive the object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

class SettingsStoreTest : public ::testing::Test {
  protected:
    // Runs after a failed assertion too, so a replaced system call cannot leak into the next test.
    void TearDown() override { sys::ResetCalls(); }
    std::string KeyPath() const { return dir / kKey; }
    // Turns the error into its message, so that a mismatch prints both texts. Exceptions of other
    // types pass through and fail the test.
    std::string ThrownBy(auto&& action) {
        try {
            action();
        } catch (const ESettingsError& e) {
            return e.what();
        }
        return "(nothing thrown)";
    }
    TempDir dir;
    // Must stay below dir: members are initialised in declaration order, and this one needs dir's
    // path.
    SettingsStore store{dir.path()};
};

TEST_F(SettingsStoreTest, OpenReadOnlyNeedsTheFolderAndCreatesNothing) {
    EXPECT_FALSE(store.OpenKeyReadOnly(kKey));
    EXPECT_FALSE(Exists(KeyPath()));
    std::filesystem::create_directory(dir / "Morrowfen");
    // Now the path exists but is no folder, so a mere existence check would wrongly find a key.
    WriteFile(KeyPath(), "a file is not a key");
    EXPECT_FALSE(store.OpenKeyReadOnly(kKey));
    EXPECT_FALSE(store.KeyExists(kKey));
}

TEST_F(SettingsStoreTest, OpenForWritingCreatesTheKeyAndAMissingRoot) {
    SettingsStore nested(dir / "config/deeper");
    EXPECT_FALSE(nested.OpenKey(kKey, false));
    ASSERT_TRUE(nested.OpenKey(kKey, true));
    EXPECT_TRUE(std::filesystem::is_directory(dir / ("config/deeper/" + kKey)));
    EXPECT_TRUE(nested.KeyExists(kKey));
    EXPECT_TRUE(SettingsStore(dir / "config/deeper").OpenKeyReadOnly(kKey));
}

TEST_F(SettingsStoreTest, AValueExistsWhateverItHolds) {
    ASSERT_TRUE(store.OpenKey(kKey, true));
    EXPECT_FALSE(store.ValueExists("Settings"));
    WriteFile(KeyPath() + "/Settings", "");
    EXPECT_TRUE(store.ValueExists("Settings"));
    // From inside the key, this name leads back to the key's own folder, which exists; a missing
    // entry cannot explain the false.
    EXPECT_FALSE(store.ValueExists("../Parvex"));
}

TEST_F(SettingsStoreTest, NamesThatWouldLeaveTheRootAreRefused) {
    // Some of these would stay inside the root ("a/.." returns to it, "a//b" goes below it) but
    // are refused all the same, even when creation is allowed.
    for (const char* name : {"", ".", "..", "a/..", "../a", "/a", "a//b", "a/"}) {
        EXPECT_FALSE(store.OpenKey(name, true)) << name;
        EXPECT_FALSE(store.OpenKeyReadOnly(name)) << name;
    }
    ASSERT_TRUE(store.OpenKey(kKey, true));
    char byte = 0;
    // Reading a refused name gives 0, just like a missing value, whereas writing to one throws.
    EXPECT_EQ(store.ReadBinaryData("../x", &byte, 1), 0u);
    EXPECT_EQ(ThrownBy([&] { store.WriteBinaryData("../x", "x", 1); }),
              "Failed to set data for '../x'");
    EXPECT_FALSE(Exists(dir / "x"));
}

struct ReadCase {
    const char* label;
    std::size_t stored; // SIZE_MAX: no value at all
    // Both the count returned and the number of buffer bytes that may change.
    std::size_t expected;
};

// GoogleTest finds this by its signature and prints the label instead of the struct's raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.label;
}

class SettingsStoreRead : public SettingsStoreTest,
                          public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsStoreRead, CopiesOverTheStartOfTheBuffer) {
    const ReadCase& c = GetParam();
    ASSERT_TRUE(store.OpenKey(kKey, true));
    std::string bytes = PatternBytes(c.stored == SIZE_MAX ? 0 : c.stored, 7);
    if (c.stored != SIZE_MAX) WriteFile(KeyPath() + "/Settings", bytes);
    std::string buffer(16, '#');
    // For "shorter", 5 bytes are stored: the call returns 5, the first 5 characters match them and
    // the other 11 are still '#'. A missing and an empty value both return 0 and change nothing.
    EXPECT_EQ(store.ReadBinaryData("Settings", buffer.data(), buffer.size()), c.expected);
    EXPECT_EQ(buffer.substr(0, c.expected), bytes.substr(0, c.expected));
    EXPECT_EQ(buffer.substr(c.expected), std::string(16 - c.expected, '#'));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SettingsStoreRead,
                         ::testing::Values(ReadCase{"missing", SIZE_MAX, 0},
                                           ReadCase{"empty", 0, 0}, ReadCase{"shorter", 5, 5},
                                           ReadCase{"exact", 16, 16}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SettingsStoreTest, ValueThatDoesNotFitOrIsNoFileIsAnInvalidType) {
    ASSERT_TRUE(store.OpenKey(kKey, true));
    std::string buffer(16, '#');
    // One byte more than the buffer takes: an error, not a shortened read, and the buffer keeps
    // its '#' filling.
    WriteFile(KeyPath() + "/Settings", PatternBytes(17));
    EXPECT_EQ(ThrownBy([&] { store.ReadBinaryData("Settings", buffer.data(), 16); }),
              "Invalid data type for 'Settings'");
    std::filesystem::create_directory(KeyPath() + "/Other");
    EXPECT_EQ(ThrownBy([&] { store.ReadBinaryData("Other", buffer.data(), 16); }),
              "Invalid data type for 'Other'");
    EXPECT_EQ(buffer, std::string(16, '#'));
}

TEST_F(SettingsStoreTest, WriteReplacesTheValueAndLeavesNoTemporary) {
    ASSERT_TRUE(store.OpenKey(kKey, true));
    store.WriteBinaryData("Settings", "old value", 9);
    std::string fresh = PatternBytes(532, 3);
    store.WriteBinaryData("Settings", fresh.data(), fresh.size());
    EXPECT_EQ(ReadFile(KeyPath() + "/Settings"), fresh);
    EXPECT_EQ(StoreNames(KeyPath()), std::vector<std::string>{"Settings"});
}

TEST_F(SettingsStoreTest, FailedWriteKeepsTheOldValueAndRemovesTheTemporary) {
    ASSERT_TRUE(store.OpenKey(kKey, true));
    store.WriteBinaryData("Settings", "old value", 9);
    // Installed only after the old value is stored, since it makes the store's writes fail from
    // here on, as on a full disk.
    sys::Calls().write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    std::string fresh = PatternBytes(532);
    // ThrownBy would give only the message; the error number has to reach the caller too.
    try {
        store.WriteBinaryData("Settings", fresh.data(), fresh.size());
        ADD_FAILURE() << "nothing thrown";
    } catch (const ESettingsError& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'Settings'");
        EXPECT_EQ(e.code, ENOSPC);
    }
    // The old bytes survive only if the new ones never go into the existing file before they are
    // complete.
    EXPECT_EQ(ReadFile(KeyPath() + "/Settings"), "old value");
    EXPECT_EQ(StoreNames(KeyPath()), std::vector<std::string>{"Settings"});
}

TEST_F(SettingsStoreTest, WriteOverAFolderFailsWithoutATrace) {
    ASSERT_TRUE(store.OpenKey(kKey, true));
    std::filesystem::create_directory(KeyPath() + "/Settings");
    EXPECT_EQ(ThrownBy([&] { store.WriteBinaryData("Settings", "x", 1); }),
              "Failed to set data for 'Settings'");
    EXPECT_TRUE(std::filesystem::is_directory(KeyPath() + "/Settings"));
    EXPECT_EQ(StoreNames(KeyPath()), std::vector<std::string>{"Settings"});
}

TEST_F(SettingsStoreTest, WriteWithoutAnOpenKeyFails) {
    EXPECT_EQ(ThrownBy([&] { store.WriteBinaryData("Settings", "x", 1); }),
              "Failed to set data for 'Settings'");
    // Where the value would land if its name were joined straight to the root.
    EXPECT_FALSE(Exists(dir / "Settings"));
}

struct RootCase {
    const char* label;
    const char* xdg; // nullptr: unset
    const char* home;
    const char* expected;
};

void PrintTo(const RootCase& c, std::ostream* os) {
    *os << c.label;
}

class SettingsStoreRoot : public ::testing::TestWithParam<RootCase> {};

TEST_P(SettingsStoreRoot, FollowsTheUsersConfigurationFolder) {
    const RootCase& c = GetParam();
    // Both variables must be set before DefaultRoot() reads them, and they are restored when the
    // test's scope ends.
    EnvVar xdg("XDG_CONFIG_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    EXPECT_EQ(SettingsStore::DefaultRoot(), c.expected);
    EXPECT_EQ(SettingsStore().Root(), c.expected);
}

// Only an absolute XDG_CONFIG_HOME counts: unset, empty and the relative "cfg" all fall back to
// .config below HOME. The labels become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Env, SettingsStoreRoot,
                         ::testing::Values(RootCase{"xdg", "/cfg/x", "/home/u", "/cfg/x"},
                                           RootCase{"unset", nullptr, "/home/u", "/home/u/.config"},
                                           RootCase{"empty", "", "/home/u", "/home/u/.config"},
                                           RootCase{"relative", "cfg", "/home/u",
                                                    "/home/u/.config"}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace parvex
