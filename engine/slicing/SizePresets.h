#pragma once

#include <array>
#include <cstdint>

namespace parvex {

// Common limits a slice has to fit, offered beside the slice-size field; each fills the field
// with its exact byte count.
struct SizePreset {
    const char* caption;
    std::int64_t bytes;
};

inline constexpr std::array<SizePreset, 7> kSizePresets{{
    {"FAT32 largest file (4,294,967,295)", 4294967295LL},
    {"DVD (4,700,000,000)", 4700000000LL},
    {"CD (734,003,200)", 734003200LL},
    {"2 GiB", 2147483648LL},
    {"1 GiB", 1073741824LL},
    {"100 MiB", 104857600LL},
    {"25 MB mail attachment (25,000,000)", 25000000LL},
}};

} // namespace parvex
