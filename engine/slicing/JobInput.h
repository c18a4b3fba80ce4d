#pragma once

#include "SliceJob.h"

#include <string>

namespace parvex {

class Host;

// The texts of the main window's controls, as typed.
struct JobInputTexts {
    std::uint8_t mode = jmMaxSize;
    std::string source;      // txtSelect
    std::string startOffset; // txtStartOffset
    std::string endOffset;   // txtEndOffset
    std::string maxSize;     // txtMaxSize
    std::string count;       // txtCount
    std::string sliceName;   // txtSliceName
};

// Fills the job from the texts, refusing what is missing or does not convert; offers to
// create a missing target folder through the host. The window and the headless tool both
// come through here.
void ReadJobInput(SliceJob& job, const JobInputTexts& texts, MessageTarget* notifyWindow,
                  Host& host);

} // namespace parvex
