// A join or a check run from the join window: the engine's join job, its progress, report,
// cancel and error handling, as the Qt join window runs it.
#include "JoinForm.h"

#include "JoinReport.h"
#include "JoinRunReport.h"
#include "JoinWriter.h"
#include "Report.h"
#include "RunStatus.h"
#include "SliceJob.h"
#include "WindowTexts.h"

#include <algorithm>

namespace parvex::winui {

namespace {

constexpr int kBarSteps = 1000;
constexpr UINT_PTR kJoinTimer = 1;

} // namespace

// The engine's progress reaches the window as a real window message.
std::intptr_t TfrmJoin::HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                      std::intptr_t lParam) {
    if (!frmJoin) return 0;
    return static_cast<std::intptr_t>(
        SendMessageW(frmJoin, msg, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)));
}

void TfrmJoin::StartRun(bool repairOnly) {
    // The message pump runs inside a run; a second one would take the first one's job.
    if (busy_ || preparing_ || !startAllowed_) return;
    preparing_ = true;
    cancelRequested_ = false;
    UpdateControls();
    TellOwnerRunning(true);
    if (std::optional<std::string> error =
            RunCatchingJobErrors([this, repairOnly] { RunJoinJob(repairOnly); })) {
        // No to replacing the joined file is the user's own choice: nothing is reported.
        if (job_.overwriteDeclined)
            SetStatusMessage(L"Not joined: the existing file was kept.");
        else
            FailJoin(*error);
    }
    preparing_ = false;
    if (busy_) SetRunning(false);
    UpdateControls();
    TellOwnerRunning(false);
    if (orphaned_) {
        delete this;
        return;
    }
    // Slices written back make what the set's line said of its losses stale.
    if (job_.writtenBack) LookUpSet();
}

void TfrmJoin::RunJoinJob(bool repairOnly) {
    job_ = JoinJob{};
    job_.setFile = Utf8(WindowText(txtSetFile));
    // A name filled in from the set is the set's to give: the run takes the one it gives now.
    LookUpSet(&host_);
    job_.outputPath = OutputPathGiven();
    job_.verifyOnly = repairOnly || mode_ == JoinMode::Verify;
    job_.repair = repairOnly ||
                  (!job_.verifyOnly && SendMessageW(chkRepair, BM_GETCHECK, 0, 0) == BST_CHECKED);
    job_.notifyWindow = this;
    if (job_.setFile.empty()) RaiseComposed("Choose a file of the slice set.");
    // What an earlier run reported no longer stands once this one is asked for.
    ResetProgress();
    SetStatusMessage(L"");
    PrepareJoin(job_, host_);
    SetRunning(true);
    AddReportLines(JoinRunHeaderLines(job_));
    // The user's answer to the question for a name is a name of their own.
    if (!job_.verifyOnly && GetWindowTextLengthW(txtJoinedFile) == 0)
        SetWindowTextW(txtJoinedFile, Wide(job_.outputPath).c_str());
    totalBytes_ = JoinTotalBytes(job_);
    SetTimer(frmJoin, kJoinTimer, 1000, nullptr);
    RunJoin(job_, &cancelRequested_, host_);
    FlushDisplay();
    KillTimer(frmJoin, kJoinTimer);
    if (!cancelRequested_) {
        // A check without a checksum file, or of empty slices, reads no bytes, yet is done.
        finished_ = true;
        SetBarPosition(kBarSteps);
        FlushDisplay();
        ShowPercent();
    }
    // The header shown while a join went called nothing joined (or repaired); now it is.
    ShowReportEnd(JoinFinishedReport(job_, cancelRequested_, sliceLines_));
    SetRunning(false);
}

// A join or a repair that failed reports as a check does: every slice with what was found of
// it, then the verdict. A check keeps the lines reported so far. The run ends only after the
// box, so that the user has read why no file was made.
void TfrmJoin::FailJoin(const std::string& text) {
    KillTimer(frmJoin, kJoinTimer);
    FlushDisplay();
    SetExitButtonRunning(false);
    if (busy_) ShowReportEnd(JoinFailedReport(job_));
    if (busy_) {
        // The bar must not stand where the run stopped, as if it still went.
        SetBarPosition(0);
        FlushDisplay();
        SetWindowTextW(lblJoinPercent, Wide(ProgressCaptionText(0, elapsedSeconds_)).c_str());
    }
    try {
        host_.MessageBox(JoinErrorText(job_, text), "Error", MsgButtons::Ok, MsgIcon::Error);
    } catch (...) {
        // Nothing is left to tell it to.
    }
    if (busy_) SetRunning(false);
}

void TfrmJoin::SetRunning(bool running) {
    busy_ = running;
    SetExitButtonRunning(running);
    UpdateControls();
    if (!running) {
        SendMessageW(JoinStatusBar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L""));
        SetWindowTextW(frmJoin, Wide(ModeTitle()).c_str());
    }
}

// From the start on, the set's reading included: the main window must start no run of its
// own inside this one's pump.
void TfrmJoin::TellOwnerRunning(bool running) {
    // Gone with the window during a run, the owner is told nothing.
    if (owner_ && IsWindow(owner_)) SendMessageW(owner_, WM_JOIN_RUN_CHANGED, running, 0);
}

void TfrmJoin::SetExitButtonRunning(bool running) {
    SetWindowTextW(btnJoinExit, running ? L"Cancel" : L"Exit");
}

void TfrmJoin::ResetProgress() {
    ClearReport();
    barPosition_ = 0;
    captionPercent_ = -1;
    SendMessageW(JoinProgBar, PBM_SETPOS, 0, 0);
    bytesDone_ = 0;
    totalBytes_ = 0;
    elapsedSeconds_ = 0;
    finished_ = false;
    sliceLines_.clear();
    SetWindowTextW(lblJoinPercent, Wide(ProgressCaptionText(0, 0)).c_str());
}

void TfrmJoin::OnJoinProgress(std::intptr_t kind, const JoinSlice& file) {
    if (kind == jpSliceDone) {
        sliceLines_.push_back(JoinSliceLine(file));
        pendingLines_.push_back(sliceLines_.back());
    }
    // A rebuild, or a copy begun again, has more to count than the run's start knew.
    if (kind == jpMoreBytes) totalBytes_ += file.size;
    if (kind != jpChunkDone) return;
    bytesDone_ += file.lastChunk;
    if (totalBytes_ > 0) SetBarPosition(static_cast<int>(bytesDone_ * kBarSteps / totalBytes_));
    ShowPercent();
}

void TfrmJoin::SetBarPosition(int position) {
    barPosition_ = std::clamp(position, 0, kBarSteps);
}

// Thousands of chunks share one percentage and one second: the caption is set only when
// either changes.
void TfrmJoin::ShowPercent() {
    const std::int64_t percent = JoinPercent(bytesDone_, totalBytes_, finished_);
    if (percent == captionPercent_ && elapsedSeconds_ == captionSeconds_) return;
    captionPercent_ = percent;
    captionSeconds_ = elapsedSeconds_;
    SetWindowTextW(lblJoinPercent, Wide(ProgressCaptionText(percent, elapsedSeconds_)).c_str());
    ShowRunStatus();
}

void TfrmJoin::JoinTimerTick() {
    if (!busy_) return;
    ++elapsedSeconds_;
    ShowPercent();
}

// The rate, the time left and the title's percent, as the main window shows them.
void TfrmJoin::ShowRunStatus() {
    if (!busy_) return;
    const std::wstring status = Wide(RunStatusText(bytesDone_, totalBytes_, elapsedSeconds_));
    SendMessageW(JoinStatusBar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(status.c_str()));
    SetWindowTextW(frmJoin,
                   Wide(RunTitle(RunPercent(bytesDone_, totalBytes_), ModeTitle())).c_str());
}

// The report's lines and the bar's steps since the last pass of the pump, shown together.
void TfrmJoin::FlushDisplay() {
    SendMessageW(JoinProgBar, PBM_SETPOS, static_cast<WPARAM>(barPosition_), 0);
    if (!pendingLines_.empty()) AddReportLines(pendingLines_);
    pendingLines_.clear();
}

void TfrmJoin::FlushDisplayOf(void* self) {
    static_cast<TfrmJoin*>(self)->FlushDisplay();
}

void TfrmJoin::ClearReport() {
    pendingLines_.clear();
    SetWindowTextW(txtJoinStats, L"");
    reportEmpty_ = true;
}

// In one edit: a line break before each line but the report's first, so that an empty first
// line is a line too.
void TfrmJoin::AddReportLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!reportEmpty_ || i > 0) text += "\n";
        text += lines[i];
    }
    reportEmpty_ = false;
    const int end = GetWindowTextLengthW(txtJoinStats);
    SendMessageW(txtJoinStats, EM_SETSEL, end, end);
    SendMessageW(txtJoinStats, EM_REPLACESEL, FALSE,
                 reinterpret_cast<LPARAM>(WithCrLf(text).c_str()));
}

// The last line is the verdict: the report shows it, scrolled to the last line at the left
// edge.
void TfrmJoin::ShowReportEnd(const JoinReportEnd& end) {
    if (end.replaceReport) ClearReport();
    AddReportLines(end.lines);
    const int length = GetWindowTextLengthW(txtJoinStats);
    SendMessageW(txtJoinStats, EM_SETSEL, length, length);
    SendMessageW(txtJoinStats, EM_SCROLLCARET, 0, 0);
    SendMessageW(txtJoinStats, WM_HSCROLL, SB_LEFT, 0);
}

void TfrmJoin::SetStatusMessage(const std::wstring& text) {
    SendMessageW(JoinStatusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

} // namespace parvex::winui
