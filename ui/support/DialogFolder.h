#pragma once

#include <string>

namespace parvex {

// The folder a file dialog opens in when none is remembered: the documents folder, else the
// home folder, as xdg-user-dir answers for a documents folder that is not set. Never the
// program's working folder, which is wherever it happened to be started.
std::string DefaultDialogFolder();

} // namespace parvex
