/*
 * Shows how far a slicing run has come and keeps the byte counts needed afterwards. Start sums the
 * target sizes; then each message either adds a chunk to its target's count and to the progress
 * line, or prints the report line of a target. The counts are keyed by the target's address, so
 * the job's list must stay in place as long as they are queried.
 */
#include "SliceProgress.h"

#include "Report.h"

#include <cstdio>

namespace parvex::cli {

namespace {

// A few redraws a second are enough to look alive and cost nothing next to the copy.
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

} // namespace

std::string ProgressLineText(std::int64_t bytesDone, std::int64_t totalBytes, double seconds) {
    // An empty total counts as 100%, which also avoids dividing by zero. With 50 MiB of 200 MiB
    // done in 2 seconds the line shows 25% and 25.0 MiB/s.
    long long percent = totalBytes > 0 ? bytesDone * 100 / totalBytes : 100;
    double rate = seconds > 0 ? static_cast<double>(bytesDone) / 1048576.0 / seconds : 0.0;
    char text[96];
    std::snprintf(text, sizeof text, "%3lld%%  %7.1f MiB/s  %s", percent, rate,
                  FormatElapsed(static_cast<std::uint32_t>(seconds)).c_str());
    return text;
}

void ProgressLine::Start(std::int64_t totalBytes) {
    totalBytes_ = totalBytes;
    bytesDone_ = 0;
    started_ = Clock::now();
    lastDrawn_ = started_;
}

void ProgressLine::Add(std::int64_t bytes) {
    bytesDone_ += bytes;
    if (!terminal_.ShowsProgress()) return;
    Clock::time_point now = Clock::now();
    // The bytes were added above, so a skipped redraw loses nothing: the next one shows the full
    // sum. Start sets lastDrawn_ to the starting time, so the first line appears after 250 ms at
    // the earliest.
    if (now - lastDrawn_ < kRedrawInterval) return;
    lastDrawn_ = now;
    std::chrono::duration<double> elapsed = now - started_;
    terminal_.Progress(ProgressLineText(bytesDone_, totalBytes_, elapsed.count()));
}

SliceProgress::SliceProgress(TerminalOutput& terminal) : terminal_(terminal), line_(terminal) {}

void SliceProgress::Start(const SliceJob& job) {
    std::int64_t total = 0;
    for (const SliceTarget* t = job.targets; t; t = t->next)
        total += t->size;
    // Old counts must go, since a new job's target could sit at an address used before.
    copied_.clear();
    line_.Start(total);
}

std::intptr_t SliceProgress::HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                           std::intptr_t lParam) {
    if (msg != WM_SLICE_PROGRESS || lParam == 0) return 0;
    const auto& target = *reinterpret_cast<const SliceTarget*>(lParam);
    // As in the window: an empty slice announces itself with 0 and so gets no report line.
    if (wParam > 0)
        terminal_.ReportLine(SliceReportLine(target));
    else {
        copied_[&target] += target.lastChunk;
        line_.Add(target.lastChunk);
    }
    return 0;
}

std::int64_t SliceProgress::BytesCopiedInto(const SliceTarget& target) const {
    auto found = copied_.find(&target);
    return found == copied_.end() ? 0 : found->second;
}

const SliceTarget* SliceProgress::FirstShortTarget(const SliceTarget* head) const {
    // The comparison is strict, so an empty target, with 0 of 0 bytes, is not short.
    for (const SliceTarget* t = head; t; t = t->next)
        if (BytesCopiedInto(*t) < t->size) return t;
    return nullptr;
}

} // namespace parvex::cli
