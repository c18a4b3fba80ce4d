#include "Application.h"

#include <QApplication>

namespace parvex {

void SetUpApplication() {
    QApplication::setApplicationName("Parvex");
    // No display name: the platform would append it to every window title, so that a box
    // captioned "Canceled" would read "Canceled — Parvex", cut to "Cancele…" by the window
    // manager. The main and Help windows carry "Parvex" as their own title.
}

} // namespace parvex
