#pragma once

#include <string>

namespace parvex {

// The slice name offered when a source is chosen and no name is given yet: the source's path
// without its extension, so that the slices and their script land beside the source as
// NAME.001, NAME.002, ... and NAME.bat.
// - A hidden source (a name that starts with a dot) also loses its leading dots: the slice
//   names replace everything from a name's last dot, so ".hidden" would give ".001" and
//   ".bat", named after nothing.
// - A source named like a slice or a script (part.001, join.bat) keeps its extension after
//   an underscore (part_001): otherwise one of its own slices, or its script, would take
//   the source's name.
std::string SuggestedSliceName(const std::string& sourcePath);

} // namespace parvex
