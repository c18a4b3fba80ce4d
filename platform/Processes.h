#pragma once

#include <string>

namespace parvex {

// Starts program (looked up on the search path) with one argument, never through a shell,
// in a session of its own and without waiting for it; it is reaped whenever it ends. The
// system's error code of a failed start, or 0.
int StartDetached(const std::string& program, const std::string& argument);
// Opens a file or web address with the user's program for it, without waiting: the system's
// error code of a failed start, or 0.
int OpenWithUserProgram(const std::string& target);

} // namespace parvex
