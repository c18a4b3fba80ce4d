#pragma once

#include "Par2Check.h"

#include <cstdint>

namespace parvex {

// Gives the progress callback, and through it the front end's message pump and its Cancel, a
// turn after every so much work. The window runs a join on its own thread: however large the
// set, the solve and the rebuild must let it repaint and see Cancel many times a second.
// Counted in work, not in time, so that a run takes its turns at the same points every time.
class Par2Pump {
  public:
    // About 4 ms of gf-complete's region arithmetic here, so that a machine many times slower
    // still pumps well inside 100 ms.
    static constexpr std::int64_t kWorkPerTurn = 8 * 1048576;
    // What one region call costs besides its bytes: gf-complete builds its tables for the
    // factor on every call, which for short rows costs more than the words themselves.
    static constexpr std::int64_t kCallWork = 1024;
    // A byte read or written weighs this much work: a disk is slower than the arithmetic.
    static constexpr std::int64_t kIoWeight = 8;

    explicit Par2Pump(const Par2Progress& progress) : progress_(progress) {}

    // One region call over bytes was made; false once the job is to stop.
    bool Called(std::int64_t bytes) { return Worked(bytes + kCallWork); }
    // bytes were read or written; false once the job is to stop.
    bool Moved(std::int64_t bytes) { return Worked(bytes * kIoWeight); }
    // Work of this weight was done; false once the job is to stop.
    bool Worked(std::int64_t work);
    // Bytes for the progress bar, handed over at the next turn.
    void Count(std::int64_t bytes) { counted_ += bytes; }
    // A turn now, whatever the work since the last.
    bool Turn();
    bool Stopped() const { return stopped_; }

  private:
    const Par2Progress& progress_;
    std::int64_t work_ = 0;
    std::int64_t counted_ = 0;
    bool stopped_ = false;
};

} // namespace parvex
