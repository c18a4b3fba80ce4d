#pragma once

#include <optional>
#include <string>
#include <vector>

namespace parvex {

// What the reassembly script NAME.bat says: the file it builds (its "if exist" line) and the
// slices its copy lines join, in order. Names are read back from the script's escaping
// ("%%" is '%'); empty when the script does not say.
struct BatchFileNames {
    std::string target;
    std::vector<std::string> slices;
};
BatchFileNames ReadBatchFileNames(const std::string& text);

// The file the join script NAME.sh builds: the value of its line "target=<quoted for sh>",
// where the value is single-quoted and every ' is written as '\''. Nothing when the script
// holds no such line.
std::optional<std::string> ReadShellTarget(const std::string& text);

} // namespace parvex
