/*
 * Gathers work up to kWorkPerTurn, then calls progress; once that returns false, Worked and Turn
 * return false without calling it again.
 */
#include "Par2Pump.h"

namespace parvex {

bool Par2Pump::Worked(std::int64_t work) {
    if (stopped_) return false;
    work_ += work;
    if (work_ < kWorkPerTurn) return true;
    return Turn();
}

bool Par2Pump::Turn() {
    if (stopped_) return false;
    work_ = 0;
    std::int64_t counted = counted_;
    counted_ = 0;
    stopped_ = !progress_(counted);
    return !stopped_;
}

} // namespace parvex
