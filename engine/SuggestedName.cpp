#include "SuggestedName.h"

#include "SysUtils.h"

namespace parvex {

std::string SuggestedSliceName(const std::string& sourcePath) {
    const std::string folder = ExtractFilePath(sourcePath);
    std::string name = ExtractFileName(sourcePath.substr(0, ExtensionStart(sourcePath)));
    if (name.empty()) name = ExtractFileName(sourcePath);
    const std::size_t visible = name.find_first_not_of('.');
    // A name of dots only has nothing to keep; the source's own name stands then.
    if (visible == std::string::npos) return sourcePath;
    return folder + name.substr(visible);
}

} // namespace parvex
