#pragma once

#include <cstddef>
#include <string>

namespace parvex {

class Host;

// The folder stored for a shell-folder name ("Personal" is the documents folder),
// or the empty text.
std::string GetShellFolder(const char* name);
std::string GetPersonalFolder();
// The system's text for an error code (0: the last system error) written into buffer.
char* GetSystemMessage(int code, char* buffer, std::size_t size);
// Opens a file or web address with the user's program for it; a failure to start is
// shown in the "System Error" box through the host.
void ShellOpen(const char* target, Host& host);

} // namespace parvex
