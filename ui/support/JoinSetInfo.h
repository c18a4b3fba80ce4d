#pragma once

#include <string>

namespace parvex {

class Host;
struct SliceSet;

// What the join windows show of the set chosen, before any run: the same line under the set's
// field in the Qt window and the Windows window.

// "3 slices, 1,234 bytes, checked with NAME.sha256", and on a second line what the listing
// tells of the set's losses.
std::string SetSummaryText(const SliceSet& set);

struct SetLookup {
    // False when no set was looked up (no regular file named) or the look-up failed.
    bool found = false;
    // The look-up was made and failed: a name the last set gave no longer stands.
    bool failed = false;
    // The summary, or the first line of the error's text; empty when nothing was looked up.
    std::string info;
    // The joined file's name the set gives, in the slices' folder; empty when it names none.
    std::string suggestedOutput;
};

// Looks the set of a file up without asking or warning: the run does that. A path that names
// no regular file is no set, and says nothing. With a pump, the window it belongs to gets its
// turns while a large set is read.
SetLookup LookUpSetInfo(const std::string& setFile, Host* pump = nullptr);

// The joined file's path for the name given: a name without a folder goes beside the slices,
// not into the folder the program was started from. setFolder is the folder of the set's file.
std::string JoinOutputPath(const std::string& given, const std::string& setFolder);

} // namespace parvex
