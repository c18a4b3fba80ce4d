#include "Crc32.h"

#include <algorithm>
#if PARVEX_LIBDEFLATE
#include <libdeflate.h>
#endif
#include <zlib.h>

namespace parvex {

namespace {

// zlib counts in unsigned int, and its offsets are a long: 32 bits on some systems.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

} // namespace

void Crc32::Update(const void* data, std::size_t size) {
#if PARVEX_LIBDEFLATE
    value_ = libdeflate_crc32(value_, data, size);
#else
    const auto* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        std::size_t piece = std::min(size, kMaxPiece);
        value_ = static_cast<std::uint32_t>(crc32(value_, p, static_cast<uInt>(piece)));
        p += piece;
        size -= piece;
    }
#endif
}

std::uint32_t Crc32::Of(const void* data, std::size_t size) {
    Crc32 crc;
    crc.Update(data, size);
    return crc.Value();
}

std::uint32_t Crc32::Combine(std::uint32_t first, std::uint32_t second,
                             std::uint64_t secondLength) {
    // Joining to a run's CRC that of zeros, 0, moves it on by their length; a long run goes
    // in pieces that any offset type holds.
    for (; secondLength > kMaxPiece; secondLength -= kMaxPiece)
        first =
            static_cast<std::uint32_t>(crc32_combine(first, 0, static_cast<z_off_t>(kMaxPiece)));
    return static_cast<std::uint32_t>(
        crc32_combine(first, second, static_cast<z_off_t>(secondLength)));
}

} // namespace parvex
