#include "Getsysmsg.h"

namespace parvex {

std::string GetShellFolder(const char*) { return {}; }
std::string GetPersonalFolder() { return GetShellFolder("Personal"); }
char* GetSystemMessage(int, char* buffer, std::size_t size) {
    if (size) buffer[0] = 0;
    return buffer;
}
void ShellOpen(const char*, Host&) {}

} // namespace parvex
