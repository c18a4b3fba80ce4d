/*
 * Runs the settings code against the real registry of the current user. Tests either save through
 * WriteSettings and look at the raw value with Win32 calls, or plant a raw value and look at what
 * ReadSettings makes of it, so an error shared by writer and reader still shows. The fixture gives
 * each test a root key and folders of its own and deletes the key before and after. The last test
 * leaves the fixture aside and works with a store that has no root.
 */
#include "Settings.h"

#include "Getsysmsg.h"
#include "RecordLayout.h"
#include "SettingsStore.h"
#include "StoredOptions.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <windows.h>

namespace parvex {
namespace {

using test::CutCase;
using test::FieldAt;
using test::Padded;

using test::TempDir;

// Widens char by char, which is right for ASCII alone: a UTF-8 letter of two bytes would become
// two wrong characters. It serves for key and value names, not for folder texts.
std::wstring Wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

struct RawValue {
    DWORD type = REG_NONE;
    std::string bytes;
};

// A value as the registry holds it, read past the store; none when the key or value is missing.
std::optional<RawValue> QueryValue(const std::wstring& keyPath, const std::wstring& name) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return std::nullopt;
    RawValue value;
    DWORD size = 0;
    // With no buffer this call reports just type and size; the second one fetches the bytes. A
    // value of size 0 comes back as an empty RawValue, which keeps it apart from a missing one.
    LSTATUS status = ::RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        value.bytes.resize(size);
        status = ::RegQueryValueExW(key, name.c_str(), nullptr, &value.type,
                                    reinterpret_cast<BYTE*>(value.bytes.data()), &size);
    }
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
}

// Opens without creating, so a test can ask whether a key exists and leave the answer unchanged.
bool KeyOpens(const std::wstring& keyPath) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

// The test cases run side by side in one prefix: each keeps its keys below a root of its own.
class RegistrySettingsTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Spelled with slashes, as the store takes it; the direct registry calls below need a copy
    // with backslashes.
    std::string root;
    std::string src = dir / "source folder";
    // Under the program's UTF-8 manifest the ANSI code page is UTF-8, so the record holds the
    // name's UTF-8 bytes.
    std::string tgt = dir / "t\xC3\xA4rget";

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A key of its own directly below Software and no parent shared with other cases, so
        // that no case ending in one process removes a key another is making below it.
        root = std::string("Software/ParvexTest.") + info->test_suite_name() + "." + info->name();
        // Names of parameterized tests contain slashes, which would split the root into nested
        // keys. Table/StoredValueRead with FollowsTheReadRules/Empty becomes
        // ParvexTest.Table_StoredValueRead.FollowsTheReadRules_Empty, one key below Software. The
        // loop starts behind "Software/" to keep that slash.
        for (std::size_t at = std::string("Software/").size(); at < root.size(); ++at)
            if (root[at] == '/' || root[at] == '\\') root[at] = '_';
        // Clears what a run that ended before its TearDown left behind; tests such as the first
        // start need a root without a key.
        RemoveRoot();
        ASSERT_TRUE(ForceDirectories(src));
        ASSERT_TRUE(ForceDirectories(tgt));
    }
    void TearDown() override { RemoveRoot(); }
    // The results are not looked at, because on the call from SetUp the key is normally not there.
    void RemoveRoot() {
        std::wstring path = Wide(root);
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        ::RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    }
    // Builds the path from the root and kSettingsKey independently of the store, so the raw reads
    // also check where the store puts its values.
    std::wstring KeyPath() const {
        std::wstring path = Wide(root + "/" + kSettingsKey);
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        return path;
    }
    std::optional<RawValue> Value(const char* name) const {
        return QueryValue(KeyPath(), Wide(name));
    }
    // Creates the key when needed, or opens the one that is there, and writes exactly the given
    // type and bytes. That lets a test plant types and lengths that WriteSettings does not
    // produce.
    void SetValue(const char* name, DWORD type, const std::string& bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath().c_str(), 0, nullptr, 0,
                                    KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(::RegSetValueExW(key, Wide(name).c_str(), 0, type,
                                   reinterpret_cast<const BYTE*>(bytes.data()),
                                   static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
    // Lowest byte first: -20 is 0xFFFFFFEC and gives EC FF FF FF. The cast to unsigned comes
    // before the shift, so no sign bits are dragged along.
    static std::string Int32Bytes(std::int32_t value) {
        std::string out;
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
        return out;
    }
    // The tables are built before a fixture has made its folders, so they name them by token.
    // Other text, such as the empty one of the error rows, is returned as it is.
    std::string Folder(const std::string& token) const {
        if (token == "docs") return GetPersonalFolder();
        if (token == "src") return src;
        if (token == "tgt") return tgt;
        return token;
    }
};

TEST_F(RegistrySettingsTest, SavedRecordIsABinaryValueOfTheStoredLayout) {
    // The target folder has a letter outside ASCII; the bytes expected for it below hold only when
    // this process runs under the UTF-8 code page.
    EXPECT_EQ(::GetACP(), UINT{CP_UTF8});
    SettingsStore store(root);
    const WindowPlacement placement{-20, 30, 640, 480};
    EXPECT_EQ(WriteSettings(store, src, tgt, placement), "");
    std::optional<RawValue> value = Value("Settings");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, DWORD{REG_BINARY});
    // Four zero bytes, two folder fields of 256 and four 32-bit numbers: 4 + 512 + 16 = 532. The
    // fields thus begin at 4, 260 and 516, which the sizes in the read table rely on.
    const std::string expected = std::string(4, '\0') + Padded(src) + Padded(tgt) +
                                 Int32Bytes(-20) + Int32Bytes(30) + Int32Bytes(640) +
                                 Int32Bytes(480);
    ASSERT_EQ(expected.size(), std::size_t{532});
    EXPECT_EQ(value->bytes, expected);

    SettingsReadResult read = ReadSettings(store);
    EXPECT_FALSE(read.firstStart);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.lastSourceDir, src);
    EXPECT_EQ(read.lastTargetDir, tgt);
    EXPECT_TRUE(read.placement == placement);
}

TEST_F(RegistrySettingsTest, NoKeyIsTheFirstStartAndCreatesNone) {
    SettingsStore store(root);
    SettingsReadResult read = ReadSettings(store);
    EXPECT_TRUE(read.firstStart);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.lastSourceDir, "");
    EXPECT_EQ(read.lastTargetDir, "");
    EXPECT_FALSE(read.placement);
    // Reading must leave no trace: a key made by the read would still be there now.
    EXPECT_FALSE(KeyOpens(KeyPath()));
}

// One row plants the first size bytes of a full record under the given type. A row with an error
// expects empty folders and no placement.
struct ReadCase {
    const char* name;
    DWORD type;
    int size; // -1: the key without the value
    const char* source;
    const char* target;
    bool storedPlacement;
    const char* error;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredValueRead : public RegistrySettingsTest,
                        public ::testing::WithParamInterface<ReadCase> {};

TEST_P(StoredValueRead, FollowsTheReadRules) {
    const ReadCase& c = GetParam();
    TSettings record;
    TSettings::StoreFolder(record.sourceDir, src);
    TSettings::StoreFolder(record.targetDir, tgt);
    const WindowPlacement stored{7, 8, 900, 700};
    record.window = stored;
    const TSettings::Bytes bytes = record.ToBytes();
    std::string value(bytes.begin(), bytes.end());
    // The record is 532 bytes long; the extra one lets the same substr produce the value of 533.
    value += '\x01';
    // Creates the key in every row, so that size -1 means a key that exists but lacks the record.
    SetValue("Other", REG_BINARY, "x");
    if (c.size >= 0)
        SetValue("Settings", c.type, value.substr(0, static_cast<std::size_t>(c.size)));

    SettingsStore store(root);
    SettingsReadResult read = ReadSettings(store);
    EXPECT_EQ(read.firstStart, c.size < 0);
    EXPECT_EQ(read.error, c.error);
    // The check below ties a placement to the absence of an error, which is meant for rows where a
    // value was stored.
    if (c.size < 0) return;
    EXPECT_EQ(read.lastSourceDir, Folder(c.source));
    EXPECT_EQ(read.lastTargetDir, Folder(c.target));
    // A value that was accepted yields a placement even when it is too short to hold one; at 260
    // bytes it is the default WindowPlacement, not the stored one.
    EXPECT_EQ(read.placement.has_value(), std::string(c.error).empty());
    if (read.placement) {
        EXPECT_TRUE(*read.placement == (c.storedPlacement ? stored : WindowPlacement{}));
    }
}

// A value of 260 bytes ends exactly behind the source folder, so the target falls back to the
// documents folder. The 8 bytes of the 64-bit number hold the first four bytes of the source path,
// and the row expects that stump to give way to the documents folder too.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredValueRead,
    ::testing::Values(
        ReadCase{"KeyWithoutTheValue", REG_BINARY, -1, "", "", false, ""},
        ReadCase{"Empty", REG_BINARY, 0, "docs", "docs", false, ""},
        ReadCase{"SourceFolderOnly", REG_BINARY, 260, "src", "docs", false, ""},
        ReadCase{"WholeRecord", REG_BINARY, 532, "src", "tgt", true, ""},
        ReadCase{"OneByteTooLong", REG_BINARY, 533, "", "", false,
                 "Invalid data type for 'Settings'"},
        // Any type but the texts and the 32-bit number is read as bytes.
        ReadCase{"UntypedShort", REG_NONE, 260, "src", "docs", false, ""},
        ReadCase{"SixtyFourBitNumber", REG_QWORD, 8, "docs", "docs", false, ""},
        ReadCase{"Text", REG_SZ, 532, "", "", false, "Invalid data type for 'Settings'"},
        ReadCase{"ExpandableText", REG_EXPAND_SZ, 532, "", "", false,
                 "Invalid data type for 'Settings'"},
        ReadCase{"Number", REG_DWORD, 4, "", "", false, "Invalid data type for 'Settings'"}),
    [](const auto& info) { return std::string(info.param.name); });

class LongFolder : public RegistrySettingsTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(LongFolder, IsCutOnACharacterBoundary) {
    SettingsStore store(root);
    const std::string& text = GetParam().folder;
    // The folder need not exist, since the test looks at the stored bytes and does not read the
    // settings back.
    EXPECT_EQ(WriteSettings(store, text, "", WindowPlacement{}), "");
    std::optional<RawValue> value = Value("Settings");
    ASSERT_TRUE(value);
    ASSERT_EQ(value->bytes.size(), std::size_t{532});
    // Compares the whole field, so the rest must be zeros: 255 letters leave one, and 127 two-byte
    // characters leave two.
    EXPECT_EQ(FieldAt(value->bytes, 4), Padded(text.substr(0, GetParam().kept)));
}

INSTANTIATE_TEST_SUITE_P(Table, LongFolder, ::testing::ValuesIn(test::LongFolderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistrySettingsTest, OptionsAreASecondValueBesideTheRecord) {
    SettingsStore store(root);
    StoredOptions options;
    options.checksumFile = false;
    options.recoveryFiles = true;
    options.recoveryBlocks = 3;
    // Written before the record, so the test also shows that saving the record leaves the options
    // alone.
    ASSERT_TRUE(WriteStoredOptions(store, kSettingsKey, options));
    // Saved options alone do not end the first start.
    EXPECT_TRUE(ReadSettings(store).firstStart);
    EXPECT_EQ(WriteSettings(store, src, tgt, WindowPlacement{1, 2, 600, 600}), "");

    std::optional<RawValue> record = Value("Settings");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type, DWORD{REG_BINARY});
    EXPECT_EQ(record->bytes.size(), std::size_t{532});
    std::optional<RawValue> stored = Value("Options");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, DWORD{REG_BINARY});
    EXPECT_EQ(stored->bytes, FormatStoredOptions(options));
    EXPECT_TRUE(ReadStoredOptions(store, kSettingsKey) == options);
    EXPECT_TRUE(ReadSettings(store).placement == (WindowPlacement{1, 2, 600, 600}));
}

// The one case that uses the user's own key: the others keep to roots of their own.
TEST(RegistrySettingsPlace, TheKeyIsOneLiteralNameDirectlyBelowTheCurrentUser) {
    // Without a backslash the registry takes the text as the name of a single key, not as a path.
    // Its parts have 17, 8, 9 and 6 characters, 40 together.
    const std::wstring name = L"HKEY_CURRENT_USERSoftwareMorrowfenParvex";
    ASSERT_EQ(name.size(), std::size_t{40});
    ::RegDeleteTreeW(HKEY_CURRENT_USER, name.c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, name.c_str());
    // The user may have this key already, so the test notes its state and later asks for no change
    // instead of absence.
    const bool hadSoftwareMorrowfen = KeyOpens(L"Software\\Morrowfen");

    // The default store has an empty root and so reaches the user's own key, which was deleted
    // above because the next check expects a first start.
    SettingsStore store;
    EXPECT_EQ(store.Root(), "");
    EXPECT_TRUE(ReadSettings(store).firstStart);
    EXPECT_EQ(WriteSettings(store, "", "", WindowPlacement{5, 6, 700, 600}), "");
    std::optional<RawValue> value = QueryValue(name, L"Settings");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, DWORD{REG_BINARY});
    EXPECT_EQ(value->bytes.size(), std::size_t{532});
    EXPECT_EQ(KeyOpens(L"Software\\Morrowfen"), hadSoftwareMorrowfen);
    EXPECT_FALSE(ReadSettings(store).firstStart);

    ::RegDeleteTreeW(HKEY_CURRENT_USER, name.c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, name.c_str());
}

} // namespace
} // namespace parvex
