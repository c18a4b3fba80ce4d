#pragma once

#include <cstddef>

namespace parvex {

// Reads every chunk of a stream on a thread of its own, beside the hashes, from the same
// buffer: the recovery encoder takes its sums and block hashes this way. Consume runs on
// that thread only and must not throw: a consumer keeps its failure for its owner to raise.
class ChunkConsumer {
  public:
    virtual ~ChunkConsumer() = default;
    // A chunk of 0 bytes may end a slice.
    virtual void Consume(const char* data, std::size_t bytes, bool endsSlice) noexcept = 0;
};

} // namespace parvex
