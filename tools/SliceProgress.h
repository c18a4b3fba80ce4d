#pragma once

#include "Host.h"
#include "Report.h"
#include "SliceJob.h"
#include "TerminalOutput.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace parvex::cli {

// The progress line of a run on a terminal: the bytes done of a total, redrawn a few times a
// second while the bytes come in.
class ProgressLine {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressLine(TerminalOutput& terminal) : terminal_(terminal) {}
    void Start(std::int64_t totalBytes);
    void Add(std::int64_t bytes);
    // The job found more to do than it knew at the start.
    void AddToTotal(std::int64_t bytes) { totalBytes_ += bytes; }
    std::int64_t BytesDone() const { return bytesDone_; }

  private:
    TerminalOutput& terminal_;
    std::int64_t totalBytes_ = 0;
    std::int64_t bytesDone_ = 0;
    Clock::time_point started_;
    Clock::time_point lastDrawn_;
};

// The receiver of the writer's progress messages, in the window's place: a slice's report
// line when it begins, the copied bytes of every chunk, and on a terminal the progress line.
class SliceProgress : public MessageTarget {
  public:
    explicit SliceProgress(TerminalOutput& terminal);

    // Called once the plan is known, right before the writer starts.
    void Start(const SliceJob& job);
    std::intptr_t HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                std::intptr_t lParam) override;

    std::int64_t BytesDone() const { return line_.BytesDone(); }
    std::int64_t BytesCopiedInto(const SliceTarget& target) const;
    // The first target that holds fewer bytes than planned (its source ended early), or none.
    const SliceTarget* FirstShortTarget(const SliceTarget* head) const;

  private:
    TerminalOutput& terminal_;
    ProgressLine line_;
    std::unordered_map<const SliceTarget*, std::int64_t> copied_;
};

// "%3d%%  %7.1f MiB/s  elapsed": the share of the planned bytes copied, the mean rate and
// the elapsed time as mm:ss (hh:mm:ss from one hour on).
std::string ProgressLineText(std::int64_t bytesDone, std::int64_t totalBytes, double seconds);

} // namespace parvex::cli
