#include "ShellFolders.h"

namespace parvex {

// The desktop's folders are the user's own list here (user-dirs.dirs), read by the caller.
std::optional<std::string> SystemShellFolder(const std::string& /*name*/) {
    return std::nullopt;
}

} // namespace parvex
