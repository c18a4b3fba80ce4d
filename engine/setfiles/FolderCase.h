#pragma once

#include <map>
#include <string>

namespace parvex {

// How a folder matches names: exactly (ext4, tmpfs, btrfs without a casefold flag), without
// regard to case (FAT, exFAT, NTFS, SMB, casefold folders), or not known.
enum class NameMatch { Exact, IgnoresCase, Unknown };

// The folders of one job, each classified once. FAT may give every spelling of a name its
// own inode number, so where a folder ignores case the same-file checks compare names too.
class FolderCase {
  public:
    // By the file system type and the folder's casefold flag alone; no entry is looked up.
    NameMatch Match(const std::string& folder);
    // Whether folder ignores case: known from its type, else told by looking up the name of
    // an entry that exists there (`existingName`) in another case.
    bool IgnoresCase(const std::string& folder, const std::string& existingName);

  private:
    std::map<std::string, NameMatch> known_;
};

// name with its letters folded to lower case (Unicode simple case folding for UTF-8 text;
// bytes that are not valid UTF-8 stay as they are), for comparing names that a folder
// ignoring case takes as one.
std::string FoldCase(const std::string& name);
// Two names a folder that ignores case takes as one.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

} // namespace parvex
