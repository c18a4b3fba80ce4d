#pragma once

namespace parvex {

class Host;

// Opens a file or web address with the user's program for it; a failure to start is
// shown in the "System Error" box through the host.
void ShellOpen(const char* target, Host& host);

} // namespace parvex
