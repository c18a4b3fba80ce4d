#pragma once

namespace parvex {

// The application's name, desktop entry and icon, as the task bar and the window manager
// know them. Called by the
// program's entry before any window is made, and by the window tests the same way.
void SetUpApplication();

} // namespace parvex
