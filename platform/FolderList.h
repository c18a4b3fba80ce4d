#pragma once

#include <string>
#include <vector>

namespace parvex {

// Every name in folder, "." and ".." included, in the order the system lists them: 0, or the
// system's error code of a folder that could not be opened or read to its end.
int ListFolder(const std::string& folder, std::vector<std::string>& names);

} // namespace parvex
