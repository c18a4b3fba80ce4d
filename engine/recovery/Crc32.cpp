#include "Crc32.h"

#include <algorithm>
#include <zlib.h>

namespace parvex {

namespace {

// zlib counts in unsigned int.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

} // namespace

void Crc32::Update(const void* data, std::size_t size) {
    const auto* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        std::size_t piece = std::min(size, kMaxPiece);
        value_ = static_cast<std::uint32_t>(crc32(value_, p, static_cast<uInt>(piece)));
        p += piece;
        size -= piece;
    }
}

std::uint32_t Crc32::Of(const void* data, std::size_t size) {
    Crc32 crc;
    crc.Update(data, size);
    return crc.Value();
}

std::uint32_t Crc32::Combine(std::uint32_t first, std::uint32_t second,
                             std::uint64_t secondLength) {
    return static_cast<std::uint32_t>(
        crc32_combine(first, second, static_cast<z_off_t>(secondLength)));
}

} // namespace parvex
