#pragma once

#include "Host.h"
#include "SliceProgress.h"
#include "TerminalOutput.h"

#include <chrono>
#include <cstdint>

namespace parvex::cli {

// The receiver of the join's progress messages, in the join window's place: a report line
// for each file once it is read (and checked), and on a terminal the progress line.
class JoinProgress : public MessageTarget {
  public:
    explicit JoinProgress(TerminalOutput& terminal) : terminal_(terminal), line_(terminal) {}

    void Start(std::int64_t totalBytes) { line_.Start(totalBytes); }
    std::intptr_t HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                std::intptr_t lParam) override;
    std::int64_t BytesDone() const { return line_.BytesDone(); }
    // The report lines of files written so far.
    std::size_t FileLines() const { return fileLines_; }

  private:
    TerminalOutput& terminal_;
    ProgressLine line_;
    std::size_t fileLines_ = 0;
};

} // namespace parvex::cli
