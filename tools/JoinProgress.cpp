#include "JoinProgress.h"

#include "JoinReport.h"
#include "JoinWriter.h"
#include "SliceProgress.h"

namespace parvex::cli {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

} // namespace

JoinProgress::JoinProgress(TerminalOutput& terminal) : terminal_(terminal) {}

void JoinProgress::Start(std::int64_t totalBytes) {
    totalBytes_ = totalBytes;
    bytesDone_ = 0;
    started_ = Clock::now();
    lastDrawn_ = started_;
}

std::intptr_t JoinProgress::HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                          std::intptr_t lParam) {
    if (msg != WM_JOIN_PROGRESS || lParam == 0) return 0;
    const auto& slice = *reinterpret_cast<const JoinSlice*>(lParam);
    if (wParam == jpSliceDone) terminal_.ReportLine(JoinSliceLine(slice));
    if (wParam == jpChunkDone) {
        bytesDone_ += slice.lastChunk;
        if (terminal_.ShowsProgress()) DrawProgress();
    }
    return 0;
}

void JoinProgress::DrawProgress() {
    Clock::time_point now = Clock::now();
    if (now - lastDrawn_ < kRedrawInterval) return;
    lastDrawn_ = now;
    std::chrono::duration<double> elapsed = now - started_;
    terminal_.Progress(ProgressLineText(bytesDone_, totalBytes_, elapsed.count()));
}

} // namespace parvex::cli
