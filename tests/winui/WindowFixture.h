#pragma once

#include "Settings.h"
#include "TempDir.h"
#include "WindowSession.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace parvex::test {

namespace fs = std::filesystem;

inline constexpr int kMiB = 1048576;

// A window test's settings key below HKEY_CURRENT_USER, named after the test and removed
// before and after it, and a temporary folder for its files.
class WinWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        root = "Software/ParvexWinuiTests/" + name;
        ::RegDeleteTreeW(HKEY_CURRENT_USER, RootPath().c_str());
    }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, RootPath().c_str()); }

    std::wstring RootPath() const {
        std::wstring path = winui::Wide(root);
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        return path;
    }
    std::wstring KeyPath() const { return RootPath() + L"\\" + winui::Wide(kSettingsKey); }

    std::optional<std::vector<std::uint8_t>> StoredValue(const wchar_t* name) const {
        DWORD size = 0;
        if (::RegGetValueW(HKEY_CURRENT_USER, KeyPath().c_str(), name, RRF_RT_ANY, nullptr, nullptr,
                           &size) != ERROR_SUCCESS)
            return std::nullopt;
        std::vector<std::uint8_t> bytes(size);
        ::RegGetValueW(HKEY_CURRENT_USER, KeyPath().c_str(), name, RRF_RT_ANY, nullptr,
                       bytes.data(), &size);
        bytes.resize(size);
        return bytes;
    }
    void StoreRecord(const TSettings& record) {
        const TSettings::Bytes bytes = record.ToBytes();
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, KeyPath().c_str(), L"Settings", REG_BINARY,
                                    bytes.data(), static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }
    // A record as an earlier close left it, so that no first start shows the licence.
    void StoreRecordAt(const WindowPlacement& placement) {
        TSettings record;
        record.window = placement;
        StoreRecord(record);
    }
    std::string Source(const std::string& name, std::size_t size) {
        std::string bytes = PatternBytes(size);
        WriteFile(dir / name, bytes);
        return bytes;
    }

    TempDir dir;
    std::string root;
};

} // namespace parvex::test
