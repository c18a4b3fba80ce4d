#pragma once

#include <string>

namespace parvex {

// Why a path handed to the window from outside (dropped on it, or named on its command line)
// cannot become the file to slice; empty when it names a regular file, directly or through
// symbolic links.
std::string SourceRefusal(const std::string& path);

} // namespace parvex
