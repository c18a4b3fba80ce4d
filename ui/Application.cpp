#include "Application.h"

#include "ProgramIcon.h"

#include <QApplication>

namespace parvex {

void SetUpApplication() {
    QApplication::setApplicationName("Parvex");
    // Ties the windows to the installed desktop entry (its name and icon on Wayland and in
    // task bars that look for it); unlike a display name, it changes no window title.
    QGuiApplication::setDesktopFileName(kApplicationId);
    QApplication::setWindowIcon(ProgramIcon());
    // No display name: the platform would append it to every window title, so that a box
    // captioned "Canceled" would read "Canceled — Parvex", cut to "Cancele…" by the window
    // manager. The main and Help windows carry "Parvex" as their own title.
}

} // namespace parvex
