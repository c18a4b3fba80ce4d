#pragma once

#include <string>
#include <sys/types.h>

namespace parvex {

// Writes text into a new file in path's folder and renames it to path, so that path holds
// its old content or all of the new one, never a part; a link at path is replaced, not
// followed. mode is the new file's before the umask. Failures leave as FileError (with the
// temporary file removed).
void ReplaceFileWith(const std::string& path, const std::string& text, mode_t mode);

} // namespace parvex
