/*
 * Computes CRC-32 values piece by piece with libdeflate and joins finished ones with zlib.
 */
#include "Crc32.h"

#include <libdeflate.h>
#include <zlib.h>

namespace parvex {

void Crc32::Update(const void* data, std::size_t size) {
    value_ = libdeflate_crc32(value_, data, size);
}

std::uint32_t Crc32::Of(const void* data, std::size_t size) {
    Crc32 crc;
    crc.Update(data, size);
    return crc.Value();
}

std::uint32_t Crc32::Combine(std::uint32_t first, std::uint32_t second,
                             std::uint64_t secondLength) {
    // Needs none of the data: first is advanced over secondLength bytes, then second is folded in.
    return static_cast<std::uint32_t>(
        crc32_combine(first, second, static_cast<z_off_t>(secondLength)));
}

} // namespace parvex
