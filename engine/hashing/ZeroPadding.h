#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace parvex {

inline constexpr char kZeroRun[65536] = {};

// Feeds count zero bytes to hash (a digest or a CRC), as PAR2 pads a file's short last block.
template <class Hash> void FeedZeros(Hash& hash, std::uint64_t count) {
    while (count > 0) {
        const auto piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof kZeroRun));
        hash.Update(kZeroRun, piece);
        count -= piece;
    }
}

} // namespace parvex
