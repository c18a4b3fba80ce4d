#pragma once

#include <string>

namespace parvex {

class FileError;

// Job errors of the join, composed like the slice writer's: what failed, the file in double
// quotes, and the system's reason on the next line.
[[noreturn]] void RaiseSystemError(const std::string& what, const std::string& path, int code);
// A file stream's failure; a refusal of a file that is not a regular one says so.
[[noreturn]] void RaiseJoinFileError(const FileError& error);

} // namespace parvex
