#pragma once

#include "Host.h"
#include "TerminalOutput.h"

#include <chrono>
#include <cstdint>

namespace parvex::cli {

// The receiver of the join's progress messages, in the join window's place: a report line
// for each file once it is read (and checked), and on a terminal the progress line.
class JoinProgress : public MessageTarget {
  public:
    using Clock = std::chrono::steady_clock;

    explicit JoinProgress(TerminalOutput& terminal);

    void Start(std::int64_t totalBytes);
    std::intptr_t HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                std::intptr_t lParam) override;
    std::int64_t BytesDone() const { return bytesDone_; }

  private:
    void DrawProgress();

    TerminalOutput& terminal_;
    std::int64_t totalBytes_ = 0;
    std::int64_t bytesDone_ = 0;
    Clock::time_point started_;
    Clock::time_point lastDrawn_;
};

} // namespace parvex::cli
