#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// ctest runs test processes side by side, and a window that one of them activates takes the
// activation, and with it the keyboard focus, from the others. On a desktop of its own each
// process keeps its own; it is set before the first test makes a window.
class OwnDesktop : public ::testing::Environment {
  public:
    void SetUp() override {
        const std::wstring name = L"ParvexTests" + std::to_wstring(::GetCurrentProcessId());
        HDESK desktop = ::CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        ASSERT_TRUE(desktop && ::SetThreadDesktop(desktop));
    }
};

[[maybe_unused]] ::testing::Environment* const kOwnDesktop =
    ::testing::AddGlobalTestEnvironment(new OwnDesktop);

} // namespace
