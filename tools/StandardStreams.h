#pragma once

namespace parvex::cli {

// A standard descriptor that the caller closed would be handed out by the first file the
// job opens, and the report would be written into it; such a descriptor is opened on
// /dev/null first. False when that fails.
bool EnsureStandardDescriptors();

} // namespace parvex::cli
