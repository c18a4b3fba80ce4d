#pragma once

#include <cstddef>
#include <cstdint>

namespace parvex {

// The CRC-32 of zip and PNG, fed in pieces; PAR2 keeps one per block. libdeflate computes it,
// where the build has it, with the processor's carry-less multiply (zlib's table loop took a
// tenth of the encoder's time); zlib joins two.
class Crc32 {
  public:
    void Update(const void* data, std::size_t size);
    std::uint32_t Value() const { return value_; }
    void Reset() { value_ = 0; }

    static std::uint32_t Of(const void* data, std::size_t size);
    // The CRC of two runs of bytes one after the other, from the CRC of each and the
    // second's length.
    static std::uint32_t Combine(std::uint32_t first, std::uint32_t second,
                                 std::uint64_t secondLength);

  private:
    std::uint32_t value_ = 0;
};

} // namespace parvex
