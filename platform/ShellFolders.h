#pragma once

#include <optional>
#include <string>

namespace parvex {

// The folder the system itself keeps for a shell-folder name ("Desktop", "Personal" for the
// documents folder, "My Music", "My Pictures", "My Video", "Templates"): the empty text when
// it keeps none for that name; none at all where the system keeps no such table and the
// user's own list of folders says instead.
std::optional<std::string> SystemShellFolder(const std::string& name);

} // namespace parvex
