#pragma once

#include <cstddef>
#include <string>

namespace parvex {

// The folder stored for a shell-folder name ("Personal" is the documents folder),
// or the empty text.
std::string GetShellFolder(const char* name);
std::string GetPersonalFolder();
// The system's text for an error code (0: the last system error) written into buffer.
char* GetSystemMessage(int code, char* buffer, std::size_t size);

} // namespace parvex
