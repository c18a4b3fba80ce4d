/*
 * Answers whether a path may exist from a folder listing that is read at the first question about
 * that folder and kept in folders_.
 */
#include "FolderEntries.h"

#include "SysUtils.h"

#include <dirent.h>

namespace parvex {

namespace {

std::optional<std::unordered_set<std::string>> ListFolder(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    std::unordered_set<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        names.insert(entry->d_name);
    ::closedir(dir);
    return names;
}

} // namespace

bool FolderEntries::MayExist(const std::string& path) {
    std::string name = ExtractFileName(path);
    if (name.empty()) return true; // a folder's own path, not an entry in a listing
    std::string folder = ExtractFilePath(path);
    auto it = folders_.find(folder);
    if (it == folders_.end()) it = folders_.emplace(folder, ListFolder(folder)).first;
    // A folder that could not be listed yields true for every name, so the caller still has to
    // test the path itself.
    return !it->second || it->second->count(name) != 0;
}

} // namespace parvex
