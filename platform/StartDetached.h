#pragma once

namespace parvex {

// Starts program (looked up on PATH) with one argument, never through a shell, in its own
// session, and reaps it whenever it ends; the caller does not wait. The error number of a
// failed start, or 0.
int StartDetached(const char* program, const char* argument);

} // namespace parvex
