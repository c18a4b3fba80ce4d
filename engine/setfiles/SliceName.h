#pragma once

#include <cstdint>
#include <string>

namespace parvex {

// sliceName without the extension of its last component.
std::string SliceNameBase(const std::string& sliceName);
// "%s.%03d": base.001, base.002, ... base.1000.
std::string NumberedSliceName(const std::string& base, std::int64_t index);

} // namespace parvex
