#include "CopyPace.h"

#include <algorithm>

namespace parvex {

CopyPace::CopyPace(std::int64_t smallest, std::int64_t largest)
    : smallest_(smallest), largest_(largest), next_(smallest) {}

void CopyPace::Done(std::int64_t bytes, std::chrono::nanoseconds elapsed) {
    if (bytes <= 0) return;
    // Too quick to measure: as fast as any medium can be.
    const double perTarget =
        elapsed.count() <= 0 ? static_cast<double>(largest_)
                             : static_cast<double>(bytes) *
                                   static_cast<double>(std::chrono::nanoseconds(kTarget).count()) /
                                   static_cast<double>(elapsed.count());
    // At most doubled at a time, so that one copy that went fast (into the page cache) does not
    // make the next one hold the window far longer on a medium that is slow.
    const double grown = std::min(perTarget, 2.0 * static_cast<double>(next_));
    next_ = std::clamp(static_cast<std::int64_t>(grown), smallest_, largest_);
}

} // namespace parvex
