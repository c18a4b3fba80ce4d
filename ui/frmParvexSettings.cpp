#include "frmParvex.h"

#include "Settings.h"
#include "SettingsStore.h"
#include "WindowCommon.h"
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>

#include <vector>

namespace parvex {

namespace {

SettingsStore StoreAt(const std::string& root) {
    return root.empty() ? SettingsStore() : SettingsStore(root);
}

std::vector<ScreenRect> AvailableScreens() {
    std::vector<ScreenRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        screens.push_back({area.x(), area.y(), area.width(), area.height()});
    }
    return screens;
}

} // namespace

// Reads the stored settings before the window first shows; with no key at all this is the
// first start, which shows the licence instead.
void TfrmSlc::FormShow() {
    SettingsStore store = StoreAt(settingsRoot);
    AdoptOldSettings(store);
    ApplyStoredOptions();
    SettingsReadResult stored = ReadSettings(store);
    if (stored.firstStart) {
        ShowHelpWindow(1);
        return;
    }
    if (!stored.error.empty()) {
        host_.MessageBox(stored.error, "Parvex", MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    lastSourceDir = QString::fromStdString(stored.lastSourceDir);
    lastTargetDir = QString::fromStdString(stored.lastTargetDir);
    const WindowPlacement& p = *stored.placement;
    // A position stored while a screen was there that is gone now would put the title bar
    // out of reach; the window is still at its design position here.
    const WindowPosition placed =
        PlacedPosition({p.left, p.top, p.width, p.height},
                       style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this),
                       AvailableScreens(), {x(), y()});
    move(placed.left, placed.top);
    storedOuterSize_ = QSize(p.width, p.height);
    ApplyStoredSize();
}

// The record holds the outer size, frame included; the frame is known only once the window
// manager has decorated the window, so the size is applied again then.
void TfrmSlc::ApplyStoredSize() {
    if (!storedOuterSize_) return;
    QSize frame = frameGeometry().size() - size();
    resize(storedOuterSize_->expandedTo(minimumSize() + frame) - frame);
}

// The frame is known only once the window manager has decorated the window: the stored size
// is applied again then, and the window fitted to the screen with its real frame.
void TfrmSlc::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    QTimer::singleShot(100, this, [this] {
        if (storedOuterSize_) ApplyStoredSize();
        storedOuterSize_.reset();
        FitOnScreen(*this);
    });
}

// Saves the settings when the window closes in the ordinary way; false keeps it open.
bool TfrmSlc::FormClose() {
    SettingsStore store = StoreAt(settingsRoot);
    QRect outer = frameGeometry();
    std::string error =
        WriteSettings(store, lastSourceDir.toStdString(), lastTargetDir.toStdString(),
                      {outer.x(), outer.y(), outer.width(), outer.height()});
    if (error.empty()) return true;
    host_.MessageBox(error, "Parvex", MsgButtons::Ok, MsgIcon::Error);
    return false;
}

} // namespace parvex
