#pragma once

namespace parvex {

// The application's name, as the task bar and the window manager know it. Called by the
// program's entry before any window is made, and by the window tests the same way.
void SetUpApplication();

} // namespace parvex
