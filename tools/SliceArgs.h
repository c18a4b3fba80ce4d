#pragma once

#include "CliArgs.h"
#include "JobInput.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvex::cli {

struct SliceOptions : ToolOptions {
    // NAME.sha256 and NAME.sh beside the slices; off unless asked for, so that scripts that
    // call the tool get the files they always got.
    bool checksums = false;
    bool joinScript = false;
    // NAME.par2 and its volumes, which rebuild up to this many lost slices; 0 for none.
    std::uint32_t recoveryBlocks = 0;
    // The numbers stay the texts as typed: the engine reads them exactly as the window's
    // fields, so "--size abc" is the job error the window would show.
    JobInputTexts texts;
};

extern const char* const kSliceUsage;

// args excludes the program name; wrong usage raises UsageError.
SliceOptions ParseSliceArgs(const std::vector<std::string>& args);

} // namespace parvex::cli
