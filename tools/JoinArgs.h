#pragma once

#include "CliArgs.h"

#include <string>
#include <vector>

namespace parvex::cli {

struct JoinOptions {
    bool answerYes = false;
    bool quiet = false;
    bool verifyOnly = false;
    bool repair = false;
    bool help = false;
    bool version = false;
    std::string output; // empty when not given
    std::string setFile;
};

extern const char* const kJoinUsage;

// args excludes the program name. Options may stand anywhere; "--" ends them. Wrong usage
// raises UsageError.
JoinOptions ParseJoinArgs(const std::vector<std::string>& args);

} // namespace parvex::cli
