// The stored record (folders and placement) read before the window first shows and written
// at an ordinary close, and the Options menu with its choices kept in a value of their own
// beside the record.
#include "MainWindow.h"

#include "Settings.h"
#include "SettingsStore.h"
#include "StoredOptions.h"
#include "WindowPlacement.h"
#include "WindowTexts.h"

#include <algorithm>
#include <vector>

namespace parvex::winui {

namespace {

SettingsStore StoreAt(const std::string& root) {
    return root.empty() ? SettingsStore() : SettingsStore(root);
}

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcWork;
        reinterpret_cast<std::vector<ScreenRect>*>(areas)->push_back(
            {r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
    return TRUE;
}

std::vector<ScreenRect> AvailableScreens() {
    std::vector<ScreenRect> screens;
    ::EnumDisplayMonitors(nullptr, nullptr, &AddWorkArea, reinterpret_cast<LPARAM>(&screens));
    return screens;
}

std::uint32_t RecoveryChoiceAt(int id) {
    return kRecoveryChoices[id - idRecoveryCount];
}

constexpr int kRecoveryChoiceCount = static_cast<int>(std::size(kRecoveryChoices));

} // namespace

// Reads the stored settings before the window first shows; with no record at all this is
// the first start, which shows the licence instead.
void TfrmSlc::FormShow() {
    SettingsStore store = StoreAt(settingsRoot);
    AdoptOldSettings(store);
    ApplyStoredOptions();
    SettingsReadResult stored = ReadSettings(store);
    if (stored.firstStart) {
        showHelp(hwnd_, true);
        return;
    }
    if (!stored.error.empty()) {
        host_.MessageBox(stored.error, "Parvex", MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    lastSourceDir = stored.lastSourceDir;
    lastTargetDir = stored.lastTargetDir;
    const WindowPlacement& p = *stored.placement;
    // A position stored while a screen was there that is gone now would put the title bar
    // out of reach; the window is still at its design position here.
    const WindowPosition placed = PlacedPosition({p.left, p.top, p.width, p.height},
                                                 ::GetSystemMetricsForDpi(SM_CYCAPTION, dpi_),
                                                 AvailableScreens(), {200, 200});
    MINMAXINFO limits{};
    OnGetMinMaxInfo(limits);
    ::SetWindowPos(hwnd_, nullptr, placed.left, placed.top,
                   std::max<int>(p.width, limits.ptMinTrackSize.x),
                   std::max<int>(p.height, limits.ptMinTrackSize.y), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Saves the settings when the window closes in the ordinary way; false keeps it open.
bool TfrmSlc::FormClose() {
    SettingsStore store = StoreAt(settingsRoot);
    RECT outer;
    ::GetWindowRect(hwnd_, &outer);
    const std::string error =
        WriteSettings(store, lastSourceDir, lastTargetDir,
                      {outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top});
    if (error.empty()) return true;
    host_.MessageBox(error, "Parvex", MsgButtons::Ok, MsgIcon::Error);
    return false;
}

// The items start unchecked; FormShow puts the stored choices, or the defaults, on them.
void TfrmSlc::ApplyStoredOptions() {
    SettingsStore store = StoreAt(settingsRoot);
    const StoredOptions stored = ReadStoredOptions(store, kSettingsKey);
    auto check = [this](int id, bool on) {
        ::CheckMenuItem(menu_, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : 0));
    };
    check(idChecksums, stored.checksumFile);
    check(idJoinScript, stored.joinScript);
    check(idRecovery, stored.recoveryFiles);
    for (int id = idRecoveryCount; id < idRecoveryCount + kRecoveryChoiceCount; ++id)
        if (RecoveryChoiceAt(id) == stored.recoveryBlocks)
            ::CheckMenuRadioItem(recoveryMenu_, idRecoveryCount,
                                 idRecoveryCount + kRecoveryChoiceCount - 1, id, MF_BYCOMMAND);
}

bool TfrmSlc::MenuChecked(int id) const {
    return (::GetMenuState(menu_, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// Saved at once: the options are no part of the designed record that File, Exit leaves
// unsaved, and a first start stays one until that record is written. A failed save keeps the
// choice for this session; only the next start loses it.
void TfrmSlc::OnOptionChosen(int id) {
    if (busy) return;
    if (id >= idRecoveryCount) {
        if (id >= idRecoveryCount + kRecoveryChoiceCount) return;
        ::CheckMenuRadioItem(recoveryMenu_, idRecoveryCount,
                             idRecoveryCount + kRecoveryChoiceCount - 1, id, MF_BYCOMMAND);
    } else {
        ::CheckMenuItem(menu_, static_cast<UINT>(id),
                        MF_BYCOMMAND | (MenuChecked(id) ? MF_UNCHECKED : MF_CHECKED));
    }
    SettingsStore store = StoreAt(settingsRoot);
    StoredOptions chosen = ReadStoredOptions(store, kSettingsKey);
    chosen.checksumFile = MenuChecked(idChecksums);
    chosen.joinScript = MenuChecked(idJoinScript);
    chosen.recoveryFiles = MenuChecked(idRecovery);
    chosen.recoveryBlocks = CheckedRecoveryCount();
    if (!WriteStoredOptions(store, kSettingsKey, chosen))
        host_.MessageBox(kOptionsNotSaved, "Warning", MsgButtons::Ok, MsgIcon::Warning);
}

WriteOptions TfrmSlc::ChosenWriteOptions() const {
    WriteOptions options;
    options.checksumFile = MenuChecked(idChecksums);
    options.joinScript = MenuChecked(idJoinScript);
    if (MenuChecked(idRecovery)) options.recoveryBlocks = CheckedRecoveryCount();
    return options;
}

std::uint32_t TfrmSlc::CheckedRecoveryCount() const {
    for (int id = idRecoveryCount; id < idRecoveryCount + kRecoveryChoiceCount; ++id)
        if (MenuChecked(id)) return RecoveryChoiceAt(id);
    return 1;
}

} // namespace parvex::winui
