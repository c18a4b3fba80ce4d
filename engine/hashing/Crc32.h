#pragma once

#include <cstddef>
#include <cstdint>

namespace parvex {

// The CRC-32 of zip and PNG (zlib's), fed in pieces; PAR2 keeps one per block.
class Crc32 {
  public:
    void Update(const void* data, std::size_t size);
    std::uint32_t Value() const { return value_; }
    void Reset() { value_ = 0; }

    static std::uint32_t Of(const void* data, std::size_t size);

  private:
    std::uint32_t value_ = 0;
};

} // namespace parvex
