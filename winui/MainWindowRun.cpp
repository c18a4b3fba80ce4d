// One run behind the GO button: input, checks, planning, the copy with its progress and
// report, the closing lines, and the clean-up after a cancel or an error.
#include "MainWindow.h"

#include "Cleanup.h"
#include "PrepareJob.h"
#include "Report.h"
#include "RunStatus.h"
#include "SliceWriter.h"
#include "SourceWatch.h"
#include "WideText.h"
#include "WindowTexts.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>

namespace parvex::winui {

void TfrmSlc::OnBtnSliceClick() {
    // The message pump runs inside a job; a second job would take the first one's record.
    if (busy) return;
    if (std::optional<std::string> error = RunCatchingJobErrors([this] { RunJob(); }))
        FailJob(*error);
    busy = false;
    SetRunControlsEnabled(true);
    AllowJoinStart(true);
    EndRunStatus();
    EndIfAskedDuringRun();
}

void TfrmSlc::RunJob() {
    const WriteOptions options = ChosenWriteOptions();
    PrepareJob(job, ReadJobInput(), &notify_, host_, options);
    busy = true;
    // GO is disabled with the focus on it, which would leave the keys, ESC included, with no
    // control; the Cancel button is where the run is stopped.
    ::SetFocus(Control("btnExit"));
    SetRunControlsEnabled(false);
    // Nor may the join window start one: it would run inside this run's message pump.
    AllowJoinStart(false);
    cancelRequested = false;
    SetExitButtonRunning(true);
    ResetProgress();
    WriteReportHeader(options);
    ::SetTimer(hwnd_, kTimerId, 1000, nullptr);
    writing_ = true;
    try {
        WriteSlices(job, &cancelRequested, host_, options);
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
    FlushReport();
    ::KillTimer(hwnd_, kTimerId);
    SetExitButtonRunning(false);
    // The run's figures and the title's percentage end with the copy, before any question.
    EndRunStatus();
    if (cancelRequested) {
        ClearReport();
        AddReportLine("");
        AddReportLine(kCanceledLine);
        CancelCleanup();
    } else {
        AddReportLine("");
        AddReportLine(kCompletedLine);
        WarnIfSourceChanged(job, host_);
    }
    FreeTargets(job.targets);
    ResetJob(job);
    ShowReportTop();
}

void TfrmSlc::FailJob(const std::string& text) {
    ::KillTimer(hwnd_, kTimerId);
    SetExitButtonRunning(false);
    try {
        host_.MessageBox(text, "Error", MsgButtons::Ok, MsgIcon::Error);
        ClearReport();
        CancelCleanup();
    } catch (...) {
        // Nothing is left to report to; the target list is still released.
        FreeTargets(job.targets);
    }
}

// GO and the options stay off while a run goes, this window's or the join window's; the run
// read its options at its start. No second run starts inside the first one's message pump.
void TfrmSlc::SetRunControlsEnabled(bool enabled) {
    ::EnableWindow(Control("btnSlice"), enabled);
    for (int id : {idChecksums, idJoinScript, idRecovery, idJoin1, idVerify1})
        ::EnableMenuItem(menu_, static_cast<UINT>(id),
                         MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    for (int i = 0; i < ::GetMenuItemCount(recoveryMenu_); ++i)
        ::EnableMenuItem(recoveryMenu_, static_cast<UINT>(i),
                         MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
}

void TfrmSlc::SetExitButtonRunning(bool running) {
    HWND button = Control("btnExit");
    ::SetWindowTextW(button, running ? L"Cancel" : L"Exit");
    hints_[button] = running ? "Stop file slicing." : "Exit Parvex.";
    std::wstring hint = Wide(hints_[button]);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = hint.data();
    ::SendMessageW(tooltips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    exitTag_ = running ? 1 : 0;
}

void TfrmSlc::ResetProgress() {
    SetPercentCaption(idleProgressText);
    elapsedSeconds = 0;
    bytesDone = 0;
    copiedBytes_.clear();
    lastPercent_ = -1;
    ClearReport();
    barPosition_ = 0;
    ::SendMessageW(Control("ProgBar"), PBM_SETPOS, 0, 0);
}

void TfrmSlc::WriteReportHeader(const WriteOptions& options) {
    ClearReport();
    for (const std::string& line : ReportHeaderLines(job, options))
        AddReportLine(line);
}

void TfrmSlc::AddSliceLine(const SliceTarget* target) {
    if (target) AddReportLine(SliceReportLine(*target));
}

// The memo holds the lines joined by CR LF. Lines are appended at the end of its text, and
// during a run at most ten times a second: an edit box lays out its whole text at every
// change, which for thousands of slices took longer than the copy itself.
void TfrmSlc::AddReportLine(const std::string& line) {
    pendingReport_ += (reportLines_.empty() ? L"" : L"\r\n") + Wide(line);
    reportLines_.push_back(line);
    if (!writing_ || ::GetTickCount64() - reportFlushedAt_ >= 100) FlushReport();
}

void TfrmSlc::FlushReport() {
    reportFlushedAt_ = ::GetTickCount64();
    if (pendingReport_.empty()) return;
    HWND memo = Control("txtStats");
    const auto end = static_cast<WPARAM>(::GetWindowTextLengthW(memo));
    ::SendMessageW(memo, EM_SETSEL, end, static_cast<LPARAM>(end));
    ::SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(pendingReport_.c_str()));
    pendingReport_.clear();
}

void TfrmSlc::ClearReport() {
    reportLines_.clear();
    pendingReport_.clear();
    ::SetWindowTextW(Control("txtStats"), L"");
}

void TfrmSlc::ShowReportTop() {
    HWND memo = Control("txtStats");
    ::SetFocus(memo);
    ::SendMessageW(memo, EM_SETSEL, 0, 0);
    ::SendMessageW(memo, EM_SCROLLCARET, 0, 0);
}

void TfrmSlc::CancelCleanup() {
    OfferCleanup(job, host_, [this](const SliceTarget& t) {
        auto found = copiedBytes_.find(&t);
        return found == copiedBytes_.end() ? std::int64_t{0} : found->second;
    });
    FreeTargets(job.targets);
}

void TfrmSlc::OnSliceProgress(std::intptr_t wParam, std::intptr_t lParam) {
    auto* target = reinterpret_cast<SliceTarget*>(lParam);
    HWND bar = Control("ProgBar");
    if (target && barPosition_ == 0 && wParam > 0) {
        // The quotient of a small slice of a file beyond 2 GiB exceeds the bar's range.
        const std::int64_t steps = job.sourceSize / static_cast<std::int64_t>(wParam);
        barMaximum_ = static_cast<int>(std::clamp<std::int64_t>(steps, 1, INT_MAX));
        ::SendMessageW(bar, PBM_SETRANGE32, 0, barMaximum_);
    }
    if (wParam > 0) {
        AddSliceLine(target);
        return;
    }
    if (barPosition_ < barMaximum_) ::SendMessageW(bar, PBM_SETPOS, ++barPosition_, 0);
    if (target) copiedBytes_[target] += target->lastChunk;
    if (job.sourceSize <= 0) return;
    if (target) bytesDone += target->lastChunk;
    const std::int64_t percent = bytesDone * 100 / job.sourceSize;
    SetPercentCaption(ProgressCaptionText(percent, elapsedSeconds));
    if (percent != lastPercent_) {
        lastPercent_ = static_cast<int>(percent);
        ShowRunStatus();
    }
}

void TfrmSlc::timerTimer() {
    ++elapsedSeconds;
    FlushReport();
    ShowRunStatus();
}

// With every tick of the run's timer, so the figures move with the elapsed time, and
// whenever the percentage changes, so the title keeps step with it.
void TfrmSlc::ShowRunStatus() {
    if (!writing_) return;
    const std::int64_t planned = PlannedBytes(job.targets);
    const std::wstring status = Wide(RunStatusText(bytesDone, planned, elapsedSeconds));
    ::SendMessageW(Control("StatusBar"), SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(status.c_str()));
    SetWindowTextUtf8(hwnd_, RunTitle(RunPercent(bytesDone, planned)));
}

void TfrmSlc::EndRunStatus() {
    ::SendMessageW(Control("StatusBar"), SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L""));
    ::SetWindowTextW(hwnd_, L"Parvex");
}

} // namespace parvex::winui
