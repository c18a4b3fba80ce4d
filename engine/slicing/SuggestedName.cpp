#include "SuggestedName.h"

#include "SysUtils.h"

#include <algorithm>
#include <cctype>

namespace parvex {

namespace {

// ".bat" or a numbered extension as the planning writes them (".001" up to ".10001").
bool NamedLikeASliceFile(const std::string& extension) {
    if (extension == ".bat") return true;
    return extension.size() >= 4 && std::all_of(extension.begin() + 1, extension.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c));
           });
}

} // namespace

std::string SuggestedSliceName(const std::string& sourcePath) {
    const std::string folder = ExtractFilePath(sourcePath);
    const std::size_t dot = ExtensionStart(sourcePath);
    std::string name = ExtractFileName(sourcePath.substr(0, dot));
    std::string extension = dot == std::string::npos ? "" : sourcePath.substr(dot);
    if (name.empty()) {
        // A hidden name without an extension: its one dot starts it.
        name = ExtractFileName(sourcePath);
        extension.clear();
    }
    const std::size_t visible = name.find_first_not_of('.');
    // A name of dots only has nothing to keep; the source's own name stands then.
    if (visible == std::string::npos) return sourcePath;
    name.erase(0, visible);
    if (NamedLikeASliceFile(extension)) name += "_" + extension.substr(1);
    return folder + name;
}

} // namespace parvex
