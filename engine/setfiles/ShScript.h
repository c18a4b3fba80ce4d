#pragma once

#include <string>
#include <vector>

namespace parvex {

// NAME.sh beside the slices, NAME being the slice name without its extension like the batch
// file's.
std::string JoinScriptPath(const std::string& batchPath);

// The text in single quotes, each ' written as '\'' : sh then takes every byte a file name
// can hold literally, a line feed included, and runs nothing of it.
std::string QuoteForSh(const std::string& text);

// A POSIX sh script (dash, bash, busybox sh, zsh, mksh, posh, yash and ksh93 run it) that
// joins the slices, named without folder and listed in order, into targetName in its own
// folder.
// Its line "target=<targetName quoted>" names the output for other readers too.
// checksumName: the checksum file the script checks the slices and the result against when
// it is there; empty when the job wrote none, so that an older file of that name is not
// taken for this set's.
std::string JoinScriptText(const std::string& targetName,
                           const std::vector<std::string>& sliceNames,
                           const std::string& checksumName);

} // namespace parvex
