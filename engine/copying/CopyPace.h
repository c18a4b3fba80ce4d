#pragma once

#include <chrono>
#include <cstdint>

namespace parvex {

// Sizes the kernel's copies from the rate measured so far, so that the messages are pumped
// about every 100 ms whatever the medium: an 8 MiB copy to a 10 MB/s stick would hold the
// window for 0.8 s, while on a fast disk large copies cost less.
class CopyPace {
  public:
    static constexpr std::chrono::milliseconds kTarget{100};

    // The first copy is of smallest bytes, none is ever larger than largest.
    CopyPace(std::int64_t smallest, std::int64_t largest);
    // How many bytes the next copy should move.
    std::int64_t Next() const { return next_; }
    // A copy of bytes took elapsed.
    void Done(std::int64_t bytes, std::chrono::nanoseconds elapsed);

  private:
    std::int64_t smallest_;
    std::int64_t largest_;
    std::int64_t next_;
};

} // namespace parvex
