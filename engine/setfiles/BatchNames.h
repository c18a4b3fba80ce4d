#pragma once

#include "SliceJob.h"

#include <string>

namespace parvex {

// Refuses, before any file is written, a job whose batch file could not rebuild the source
// under its exact name: a name the script cannot quote, a name Windows keeps for a device, a
// source name Windows would change or take for a slice or for the script itself, a name that
// is not UTF-8 text.
void CheckBatchNames(const SliceJob& job);

// Job input cuts a derived path at the length it keeps, and a cut batch path names another
// file (NAME.ba, NAME itself): the job is refused instead.
void CheckBatchPathWhole(const SliceJob& job);

bool IsValidUtf8(const std::string& text);

} // namespace parvex
