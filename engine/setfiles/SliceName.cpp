/*
 * Takes the extension off a slice name and puts a numbered one on a base.
 */
#include "SliceName.h"

#include "SysUtils.h"

#include <cstdio>

namespace parvex {

std::string SliceNameBase(const std::string& sliceName) {
    return sliceName.substr(0, ExtensionStart(sliceName));
}

std::string NumberedSliceName(const std::string& base, std::int64_t index) {
    // The longest 64-bit number needs 21 characters with its sign and the dot.
    char digits[32];
    std::snprintf(digits, sizeof digits, ".%03lld", static_cast<long long>(index));
    return base + digits;
}

} // namespace parvex
