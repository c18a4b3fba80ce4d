#pragma once

#include <string>

namespace parvex::cli {

// A standard descriptor that the caller closed would be handed out by the first file the
// job opens, and the report would be written into it; such a descriptor is opened on
// /dev/null first. False when that fails.
bool EnsureStandardDescriptors();

// Prints a help or version text on standard output and gives the exit status: a text that
// cannot be written is a failure like a report that cannot be.
int PrintInfo(const std::string& text);

} // namespace parvex::cli
