#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace parvex {

// Answers "is there an entry of this name?" for the thousands of slice names of one job
// with one listing of their folder, so that only names that are there are looked up one by
// one; a look-up of a missing name costs about as much as one of a present name. A listing
// compares names byte for byte, so it may only be asked about folders that do the same
// (FolderCase): on FAT it would miss NOTES.002 for notes.002.
class FolderEntries {
  public:
    // False when the folder was listed and holds no entry of that name; true when it does,
    // or when the folder could not be listed (the caller then looks the name up itself).
    bool MayExist(const std::string& path);

  private:
    // Folder → its entry names; no value when the folder could not be listed.
    std::unordered_map<std::string, std::optional<std::unordered_set<std::string>>> folders_;
};

} // namespace parvex
