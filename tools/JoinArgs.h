#pragma once

#include "CliArgs.h"

#include <string>
#include <vector>

namespace parvex::cli {

struct JoinOptions : ToolOptions {
    bool verifyOnly = false;
    bool repair = false;
    std::string output; // empty when not given
    std::string setFile;
};

extern const char* const kJoinUsage;

// args excludes the program name; wrong usage raises UsageError.
JoinOptions ParseJoinArgs(const std::vector<std::string>& args);

} // namespace parvex::cli
