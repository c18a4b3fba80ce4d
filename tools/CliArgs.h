#pragma once

#include "JobInput.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace parvex::cli {

// Wrong usage: the tool prints the reason and the usage text and exits with status 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct CliOptions {
    bool answerYes = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
    // NAME.sha256 and NAME.sh beside the slices; off unless asked for, so that scripts that
    // call the tool get the files they always got.
    bool checksums = false;
    bool joinScript = false;
    // The numbers stay the texts as typed: the engine reads them exactly as the window's
    // fields, so "--size abc" is the job error the window would show.
    JobInputTexts texts;
};

extern const char* const kUsage;
// Wrong usage ends with this line instead of the whole usage text.
extern const char* const kTryHelp;

// args excludes the program name. Options may stand anywhere; "--" ends them, so that a
// path beginning with '-' can be given.
CliOptions ParseArgs(const std::vector<std::string>& args);

} // namespace parvex::cli
