/*
 * Lists a folder on its first query and answers later queries about it from that stored set,
 * without reading the folder again.
 */
#include "FolderEntries.h"

#include "FileLookup.h"
#include "SysUtils.h"

namespace parvex {

namespace {

std::optional<std::unordered_set<std::string>> ListFolder(const std::string& folder) {
    auto listed = Lookup().List(folder.empty() ? "." : folder);
    if (!listed) return std::nullopt;
    return std::unordered_set<std::string>(listed->begin(), listed->end());
}

} // namespace

bool FolderEntries::MayExist(const std::string& path) {
    std::string name = ExtractFileName(path);
    if (name.empty()) return true; // a folder's own path, not an entry in a listing
    std::string folder = ExtractFilePath(path);
    auto it = folders_.find(folder);
    // A failed listing is stored too, so it is not retried; names created after the listing stay
    // unknown to this object.
    if (it == folders_.end()) it = folders_.emplace(folder, ListFolder(folder)).first;
    return !it->second || it->second->count(name) != 0;
}

} // namespace parvex
